#pragma once
// What the processor's link set-up needs from layers it cannot see: the reply
// path that consumes a channel's received bytes, the message box, and what
// a request's wait lets run on the thread that asks.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CQelProcessor;

// Makes the receiver of one new channel's bytes, called on its I/O thread.
using LinkReceiver = std::function<void(const char* data, size_t length)>;
using LinkReceiverFactory =
    std::function<LinkReceiver(const std::weak_ptr<CQelProcessor>& processor, uint32_t channelId)>;
// Kept by the box for as long as its message is open: until the last copy
// goes, no other message of that processor is shown.
using LinkMessageHold = std::shared_ptr<void>;
// Shows an already translated message with an OK button.
using LinkMessageBox = std::function<void(const std::string& text, LinkMessageHold hold)>;

// Installed at start-up (and by tests); without them received bytes are
// dropped and the message is only logged.
void SetLinkReceiverFactory(LinkReceiverFactory factory);
void SetLinkMessageBox(LinkMessageBox show);

LinkReceiver MakeLinkReceiver(const std::weak_ptr<CQelProcessor>& processor, uint32_t channelId);
// Logs the text and shows it, unless a message about that processor is
// open, whatever its text (a drop, the link giving up, no answer): then it
// is only logged. On a flaky link each drop would open one more on top of
// the last. Without a box nothing is held.
void ShowLinkMessage(uint32_t processorId, const std::string& text);

// A request that holds the thread asking for it (a preset store holds the
// UI thread for its lines and up to 20 s of polls) calls this at each of its
// waits, on that thread: the program's close cannot run meanwhile, and what
// must not wait for it (the saves a termination signal asks for) runs here.
using RequestWaitHook = std::function<void()>;
void SetRequestWaitHook(RequestWaitHook hook);
void NoteRequestWait();
