/*
 * Registers the renderer with the host and runs a render, which exports the document and writes
 * its nodes as text. Render updates a session, takes the messages so far, and writes the file
 * unless one of them is fatal. Messages that come up later are added once the session has ended,
 * and all go to the console, save for information and the error that the caller already receives.
 */
#include "Platform/Arnold/Integration/Registration.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <vector>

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

/// The renderer's errors but the one that the render's caller is given as its error, which it says.
void PrintErrors(const std::vector<Message>& messages, const String* error) {
    for (const Message& message : messages) {
        if (message.severity == Message::Info || (error && !error->IsEmpty() && message.text == error->Utf8()))
            continue;
        // A count of 3 adds " (3 times)", a count of 1 nothing.
        const std::string repeats = message.count > 1 ? fmt::format(" ({} times)", message.count) : "";
        GePrint("Arnold error: " + message.text + repeats);
    }
}

bool Render(BaseDocument& doc, const Filename& output, String* error) {
    bool isWritten = false;
    std::vector<Message> messages;
    try {
        RenderSession session;
        session.Update(doc);
        messages = TakeMessages();
        // The scene without what could not be exported would pass for the whole one.
        const auto fatal = std::ranges::find(messages, Message::Fatal, &Message::severity);
        if (fatal == messages.end())
            isWritten = Host::ReplaceFile(output, {DumpNodes(session.GetContext().universe)}, error);
        else if (error)
            *error = fatal->text;
    } catch (const std::bad_alloc&) {
        // Logged as well as handed over, so that a caller without `error` still finds it in the
        // console.
        AiMsgError("out of memory");
        if (error) *error = "out of memory";
    } catch (const std::exception& failure) {
        AiMsgError("%s", failure.what());
        if (error) *error = failure.what();
    }
    // The session is gone by now, so this also catches what was logged while it ended or before an
    // exception cut it short.
    std::ranges::move(TakeMessages(), std::back_inserter(messages));
    PrintErrors(messages, isWritten ? nullptr : error);
    return isWritten;
}

}  // namespace

bool RegisterIntegration() {
    // If the tag cannot be registered, the renderer is not offered either.
    return RegisterArnoldTag() && Host::RegisterRenderer(ARNOLD_RENDERER, "Arnold", Render);
}

}  // namespace Arnold
