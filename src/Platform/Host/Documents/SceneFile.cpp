#include "Platform/Host/Documents/SceneFile.h"

#include <filesystem>
#include <map>

#include "Platform/Host/Application/Events.h"
#include "Platform/Host/Application/Failure.h"
#include "Platform/Host/Application/Files.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Documents/NativeFormat.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Plugins/Registry.h"
#include "Platform/Host/Plugins/SceneLoaderData.h"
#include "Platform/Host/Plugins/SceneSaverData.h"

using Host::Fail;

namespace {

constexpr std::size_t ProbeSize = 1024;

/// The node of each saver that has been used, by its id.
std::map<int, std::unique_ptr<BaseList2D>> saverNodes;

String Describe(FILEERROR error) {
    switch (error) {
        case FILEERROR::NONE: return "no error";
        case FILEERROR::OPEN: return "the file cannot be opened";
        case FILEERROR::READ: return "the file cannot be read";
        case FILEERROR::WRITE: return "the file cannot be written";
        case FILEERROR::INVALID: return "the request is not valid";
        case FILEERROR::MEMORY: return "out of memory";
        case FILEERROR::WRONG_VALUE: return "the file holds a wrong value";
    }
    return "error " + String::IntToString(ToBits(error));
}

void SetFile(BaseDocument& doc, const Filename& file) {
    doc.SetDocumentPath(file.GetDirectory().IsEmpty() ? Filename(".") : file.GetDirectory());
    doc.SetDocumentName(file.GetFileString());
}

std::vector<unsigned char> ReadProbe(const Filename& file) {
    // Opening a pipe or a device to read would wait for a writer, or read without end.
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(file.Utf8(), ignored)) return {};
    std::vector<unsigned char> probe(ProbeSize);
    BaseFile stream;
    probe.resize(stream.Open(file, FILEOPEN::READ) ? stream.ReadBytes(probe.data(), probe.size()) : 0);
    return probe;
}

/// The node of the first loader that takes a file for one of its format; null when none does.
std::unique_ptr<BaseList2D> FindLoader(const Filename& file) {
    const std::vector<unsigned char> probe = ReadProbe(file);
    for (const auto& plugin : GetPlugins(PLUGINTYPE::SCENELOADER)) {
        std::unique_ptr<BaseList2D> node = BaseList2D::Alloc(plugin->id);
        SceneLoaderData* loader = node ? node->GetNodeData<SceneLoaderData>() : nullptr;
        if (loader && loader->Identify(node.get(), file, probe)) return node;
    }
    return nullptr;
}

bool SaveAs(BaseDocument& doc, const Filename& file, String& reason) {
    if (BaseList2D* saver = Host::GetSaverOptions(file.GetSuffix())) {
        String said;
        const FILEERROR result = saver->GetNodeData<SceneSaverData>()->Save(saver, file, &doc, SCENEFILTER_ALL, &said);
        return result == FILEERROR::NONE || Fail(&reason, said.IsEmpty() ? Describe(result) : said);
    }
    // Or else saving an opened mesh under its own name would put a scene in its place.
    if (FindLoader(file)) return Fail(&reason, "its format can only be imported");

    // Nodes that keep files beside the scene need its new name while they are written.
    const Filename folder = doc.GetDocumentPath(), name = doc.GetDocumentName();
    SetFile(doc, file);
    if (Host::NativeFormat::Save(doc, file, reason)) return true;
    doc.SetDocumentPath(folder);
    doc.SetDocumentName(name);
    return false;
}

/// Adds a file of a foreign format to a document.
bool Import(BaseDocument& doc, const Filename& file, SCENEFILTER filter, String& reason) {
    if (GeFExist(file, true)) return Fail(&reason, "it is a folder, not a file");
    if (!GeFExist(file)) return Fail(&reason, "there is no such file");
    const std::unique_ptr<BaseList2D> loader = FindLoader(file);
    if (!loader) return Fail(&reason, "its format is unknown");
    const FILEERROR result =
        loader->GetNodeData<SceneLoaderData>()->Load(loader.get(), file, &doc, filter, &reason, nullptr);
    return result == FILEERROR::NONE || Fail(&reason, reason.IsEmpty() ? Describe(result) : reason);
}

std::unique_ptr<BaseDocument> Load(const Filename& file, SCENEFILTER filter, String& reason) {
    if (!Host::NativeFormat::Identify(ReadProbe(file))) {
        std::unique_ptr<BaseDocument> doc = BaseDocument::Alloc();
        return Import(*doc, file, filter, reason) ? std::move(doc) : nullptr;
    }
    std::unique_ptr<BaseDocument> doc = Host::NativeFormat::Load(file, reason);
    if (!doc) return nullptr;
    while (!HasAny(filter, SCENEFILTER::OBJECTS) && doc->GetFirstObject()) doc->GetFirstObject()->Delete();
    while (!HasAny(filter, SCENEFILTER::MATERIALS) && doc->GetFirstMaterial()) doc->GetFirstMaterial()->Delete();
    return doc;
}

/// Puts the objects and materials of `source` ahead of those of `doc`, and records them in the open undo step.
void MoveContents(BaseDocument& source, BaseDocument& doc) {
    BaseMaterial* lastMaterial = nullptr;
    for (BaseMaterial& material : source.Materials()) {
        lastMaterial = doc.InsertMaterial(material.Remove(), lastMaterial);
        doc.AddUndo(UNDOTYPE::NEWOBJ, lastMaterial);
    }
    BaseObject* lastObject = nullptr;
    for (BaseObject& object : source.Objects()) {
        lastObject = doc.InsertObject(object.Remove(), nullptr, lastObject);
        doc.AddUndo(UNDOTYPE::NEWOBJ, lastObject);
    }
}

}  // namespace

bool SaveDocument(BaseDocument* doc, const Filename& file, String* error) {
    String reason = "there is no document";
    return (doc && SaveAs(*doc, file, reason)) || Fail(error, "Cannot save " + file.GetString() + ": " + reason);
}

std::unique_ptr<BaseDocument> LoadDocument(const Filename& file, SCENEFILTER filter, String* error) {
    String reason;
    std::unique_ptr<BaseDocument> doc = Load(file, filter, reason);
    if (doc)
        SetFile(*doc, file);
    else
        Fail(error, "Cannot load " + file.GetString() + ": " + reason);
    return doc;
}

bool MergeDocument(BaseDocument* doc, const Filename& file, String* error) {
    if (!doc) return Fail(error, "Cannot load " + file.GetString() + ": there is no document");
    // Loading into a document of its own first means that a failure leaves this one as it was.
    const std::unique_ptr<BaseDocument> source = LoadDocument(file, SCENEFILTER_ALL | SCENEFILTER::MERGESCENE, error);
    if (!source) return false;
    if (source->GetActiveObject()) doc->SetActiveObject(nullptr);
    doc->StartUndo();
    MoveContents(*source, *doc);
    doc->EndUndo();
    EventAdd();
    return true;
}

BaseList2D* Host::GetSaverOptions(const String& suffix) {
    for (const auto& plugin : GetPlugins(PLUGINTYPE::SCENESAVER)) {
        if (!Filename("." + suffix).CheckSuffix(plugin->suffix)) continue;
        std::unique_ptr<BaseList2D>& node = saverNodes[plugin->id];
        if (!node && (node = BaseList2D::Alloc(plugin->id))) node->Message(MSG_DESCRIPTION_IMPEXPORT_INIT);
        return node && node->GetNodeData<SceneSaverData>() ? node.get() : nullptr;
    }
    return nullptr;
}

void Host::ResetSceneFilters() {
    saverNodes.clear();
}
