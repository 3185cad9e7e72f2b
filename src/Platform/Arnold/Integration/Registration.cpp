#include "Platform/Arnold/Integration/Registration.h"

#include <fmt/format.h>

#include "Platform/Arnold/Integration/ArnoldTag.h"
#include "Platform/Arnold/Integration/RenderSession.h"
#include "Platform/Arnold/Renderer/Dump.h"
#include "Platform/Arnold/Renderer/Messages.h"
#include "Platform/Host/Application/Console.h"
#include "Platform/Host/Application/Files.h"
#include "Platform/Host/Documents/Render.h"

namespace Arnold {
namespace {

void PrintErrors() {
    for (const Message& message : TakeMessages()) {
        if (message.severity != Message::Error) continue;
        const std::string repeats = message.count > 1 ? fmt::format(" ({} times)", message.count) : "";
        GePrint("Arnold error: " + message.text + repeats);
    }
}

bool Render(BaseDocument& doc, const Filename& output) {
    bool isWritten = false;
    try {
        RenderSession session;
        session.Update(doc);
        isWritten = Host::ReplaceFile(output, {DumpNodes(session.GetContext().universe)});
    } catch (const std::exception& error) {
        AiMsgError("%s", error.what());
    }
    PrintErrors();
    return isWritten;
}

}  // namespace

bool RegisterIntegration() {
    return RegisterArnoldTag() && Host::RegisterRenderer(ARNOLD_RENDERER, "Arnold", Render);
}

}  // namespace Arnold
