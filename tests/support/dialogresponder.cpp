// The scripted dialog answerer: records each request and answers from its queue or with the default.
#include "support/dialogresponder.h"

#include <stdexcept>

// Diverts the program's dialogs to this object for its lifetime and decides each reply in Respond.
// The scripting calls fill FAnswers and the query calls read FRequests, both under FLock, so
// dialogs may come from another thread. The installed handler captures this, so responders must be
// destroyed in reverse order of creation: if A is made before B but dies first, B's destructor
// puts back a handler that points at the dead A.
TDialogResponder::TDialogResponder() {
  FPrevious = SetDialogHandler([this](const TDialogRequest& request) { return Respond(request); });
}

TDialogResponder::~TDialogResponder() { SetDialogHandler(std::move(FPrevious)); }

TDialogResponder& TDialogResponder::Answer(int result) {
  TDialogAnswer answer;
  answer.Result = result;
  // Any other result counts as declined: Answer(mrNo) queues Accepted = false.
  answer.Accepted = result == mrOk || result == mrYes;
  return Queue(answer);
}

TDialogResponder& TDialogResponder::AnswerText(const std::string& text, bool accepted) {
  TDialogAnswer answer;
  answer.Result = accepted ? mrOk : mrCancel;
  answer.Text = text;
  answer.Accepted = accepted;
  return Queue(answer);
}

TDialogResponder& TDialogResponder::Queue(const TDialogAnswer& answer) {
  std::lock_guard<std::mutex> guard(FLock);
  FAnswers.push_back(answer);
  return *this;
}

std::size_t TDialogResponder::Pending() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FAnswers.size();
}

std::vector<TDialogRequest> TDialogResponder::Requests() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FRequests;
}

std::size_t TDialogResponder::Count() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FRequests.size();
}

TDialogRequest TDialogResponder::Last() const {
  std::lock_guard<std::mutex> guard(FLock);
  // Checked first because back() on an empty vector is undefined.
  if (FRequests.empty()) throw std::out_of_range("no dialog was shown");
  return FRequests.back();
}

std::vector<std::string> TDialogResponder::Texts() const {
  std::lock_guard<std::mutex> guard(FLock);
  std::vector<std::string> texts;
  texts.reserve(FRequests.size());
  for (const TDialogRequest& r : FRequests) texts.push_back(r.Text);
  return texts;
}

bool TDialogResponder::Saw(const std::string& fragment) const {
  std::lock_guard<std::mutex> guard(FLock);
  for (const TDialogRequest& r : FRequests)
    if (r.Text.find(fragment) != std::string::npos) return true;
  return false;
}

void TDialogResponder::Clear() {
  std::lock_guard<std::mutex> guard(FLock);
  // OnRequest and the installed handler stay, so recording goes on afterwards.
  FRequests.clear();
  FAnswers.clear();
}

TDialogAnswer TDialogResponder::Respond(const TDialogRequest& request) {
  std::function<TDialogAnswer(const TDialogRequest&)> custom;
  {
    std::lock_guard<std::mutex> guard(FLock);
    // Recorded before an answer is chosen, so OnRequest already finds its own request in Last().
    FRequests.push_back(request);
    if (!FAnswers.empty()) {
      TDialogAnswer answer = FAnswers.front();
      FAnswers.pop_front();
      return answer;
    }
    // Copied out under the lock; FLock is not recursive, so a nested dialog would deadlock if it
    // were still held.
    custom = OnRequest;
  }
  // Called unlocked: the callback may well show another dialog.
  if (custom) return custom(request);
  TDialogAnswer answer;
  // Accepted stays false here even if DefaultResult is mrOk.
  answer.Result = request.DefaultResult;
  answer.Text = request.Default;
  answer.Accepted = false;
  return answer;
}
