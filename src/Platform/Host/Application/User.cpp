#include "Platform/Host/Application/User.h"

#include <deque>
#include <mutex>
#include <utility>

using Host::Prompt;

namespace {

struct User {
    std::deque<bool> answers;
    std::deque<std::optional<Filename>> fileChoices;
    std::vector<Prompt> prompts;
    std::function<void(const Prompt&)> observer;
    std::function<void(const String&, double, bool)> progressObserver;
};

// Recursive, so that the observer can queue the answer to what it is shown.
std::recursive_mutex userMutex;
User user;

void Show(const Prompt& prompt) {
    const std::lock_guard lock(userMutex);
    user.prompts.push_back(prompt);
    if (user.observer) user.observer(prompt);
}

template <class Answer>
Answer TakeNext(std::deque<Answer>& answers) {
    const std::lock_guard lock(userMutex);
    if (answers.empty()) return {};
    Answer answer = std::move(answers.front());
    answers.pop_front();
    return answer;
}

}  // namespace

void MessageDialog(const String& text, const String& title) {
    Show({Prompt::Kind::Message, text, title});
}

bool QuestionDialog(const String& text) {
    Show({Prompt::Kind::Question, text, {}});
    return TakeNext(user.answers);
}

bool FileSelect(Filename& file, FILESELECT, const String& title) {
    Show({Prompt::Kind::File, file.GetString(), title});
    const std::optional<Filename> choice = TakeNext(user.fileChoices);
    if (choice) file = *choice;
    return choice.has_value();
}

namespace Host {

void QueueAnswer(bool yes) {
    const std::lock_guard lock(userMutex);
    user.answers.push_back(yes);
}

void QueueFileChoice(std::optional<Filename> file) {
    const std::lock_guard lock(userMutex);
    user.fileChoices.push_back(std::move(file));
}

std::vector<Prompt> TakePrompts() {
    const std::lock_guard lock(userMutex);
    return std::exchange(user.prompts, {});
}

void SetPromptObserver(std::function<void(const Prompt&)> observer) {
    const std::lock_guard lock(userMutex);
    user.observer = std::move(observer);
}

void SetProgressObserver(std::function<void(const String& title, double progress, bool done)> observer) {
    const std::lock_guard lock(userMutex);
    user.progressObserver = std::move(observer);
}

void ShowProgress(const String& title, double progress, bool done) {
    const std::lock_guard lock(userMutex);
    if (user.progressObserver) user.progressObserver(title, progress, done);
}

void ResetUser() {
    const std::lock_guard lock(userMutex);
    user = {};
}

}  // namespace Host
