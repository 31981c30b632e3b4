/*
 * Runs a line-oriented test server on one I/O thread. TCP clients accepted on loopback and
 * pseudo-terminal masters both become Sessions, which split incoming bytes at "\r\n", record each
 * line under the shared lock and write back whatever the rule table answers. Methods called from
 * test threads do one of two things: they change shared state under `lock` and wake waiters
 * through `changed`, or they post work onto the I/O context, which alone touches `sessions`.
 * OpenPty, ClosePty and DropConnections block on a promise until that posted work has run. Stop
 * closes everything on the I/O thread and joins it, and the destructor calls Stop.
 */
#include "tests/support/processor_simulator.h"

#include "platform/asio.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <sys/socket.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

// One keyword rule. `seen` counts every line whose start matched it, including lines its responder
// declined, and that count is passed to the responder as nth.
struct Rule {
    std::string keyword;
    ProcessorSimulator::Responder responder;
    int seen = 0;
};

} // namespace

struct ProcessorSimulator::Impl {
    class Session;

    asio::io_context io;
    tcp::acceptor acceptor{io};
    std::thread thread;
    // Set by Stop on the calling thread, so a second Stop (or the destructor after one) returns
    // without posting to a stopped context or joining a finished thread.
    bool stopped = false;

    // Guarded by `lock`: what tests read and the rules they set.
    mutable std::mutex lock;
    // Notified after every change a Wait method polls: new lines, the accepted-connection count
    // and the open-session count.
    mutable std::condition_variable changed;
    std::vector<Line> lines;
    std::vector<Rule> rules;
    bool echoAll = true;
    Millis echoDelay{0};
    size_t connections = 0;
    size_t open = 0;      // sessions.size(), for the tests
    size_t dropAfter = 0; // lines still to take before a drop; 0: none
    size_t dropEvery = 0; // what dropAfter starts again from after a drop; 0: once

    // Touched on the I/O thread only.
    std::vector<std::shared_ptr<Session>> sessions;

    std::vector<Answer> AnswersFor(const std::string& line);
    // Arms one async accept; each successful completion re-arms it, so the chain ends only when a
    // completion reports an error.
    void Accept();
    // A session whose reading has ended for good: what is pushed no longer
    // piles up in its outbox, so drops by the thousand stay cheap.
    void Forget(const Session* session);
    // After each change of `sessions`.
    void CountSessions();
};

// Base of both transports. It holds the line buffer, the outbox and the retry timer, and leaves
// raw async I/O, Close and the choice of transient errors to subclasses. Every pending handler
// captures a shared_ptr to the session, so erasing it from `sessions` frees it only once those
// handlers are gone.
class ProcessorSimulator::Impl::Session : public std::enable_shared_from_this<Session> {
public:
    Session(Impl& owner, std::string source) : owner_(owner), source_(std::move(source)), retry_(owner.io) {}
    virtual ~Session() = default;

    virtual void Start() = 0;
    virtual void Close() = 0;
    const std::string& Source() const { return source_; }

    // Only a push onto an empty queue starts a write; a write already in flight moves on to the
    // next entry when it completes. This keeps one async_write outstanding at a time and the bytes
    // in order.
    void Write(std::string text)
    {
        outbox_.push_back(std::move(text));
        if (outbox_.size() == 1)
            WriteNext();
    }

    // Answers with zero or negative delay are written at once, in list order. Each delayed answer
    // gets its own timer, kept alive by the handler's copy, so answers delayed 50 ms and 10 ms go
    // out in the order 10 ms, then 50 ms.
    void Answer(const std::vector<ProcessorSimulator::Answer>& answers)
    {
        for (const auto& answer : answers) {
            if (answer.delay.count() <= 0) {
                Write(answer.text);
                continue;
            }
            auto timer = std::make_shared<asio::steady_timer>(owner_.io, answer.delay);
            timer->async_wait(
                [self = shared_from_this(), timer, text = answer.text](const boost::system::error_code& error) {
                    if (!error)
                        self->Write(text);
                });
        }
    }

protected:
    virtual void AsyncRead(asio::mutable_buffer buffer,
                           std::function<void(const boost::system::error_code&, size_t)> done) = 0;
    virtual void AsyncWrite(asio::const_buffer buffer,
                            std::function<void(const boost::system::error_code&, size_t)> done) = 0;
    // A pseudo-terminal master fails with EIO while no one holds the slave
    // open: wait for the next user instead of giving up.
    virtual bool Transient(const boost::system::error_code&) const { return false; }

    // Reads without pause: each successful read is fed to Received and a new read is issued. A
    // transient error retries after the timer; any other error, such as end of stream or a closed
    // descriptor, removes the session from `sessions`.
    void Read()
    {
        AsyncRead(asio::buffer(chunk_), [self = shared_from_this()](const boost::system::error_code& error, size_t n) {
            if (error) {
                if (self->Transient(error))
                    self->RetryLater([self] { self->Read(); });
                else
                    self->owner_.Forget(self.get());
                return;
            }
            self->Received(n);
            self->Read();
        });
    }

    // The 2 ms wait completes on the I/O thread. expires_after cancels any wait still pending on
    // `retry_`, and a cancelled wait's step is skipped because it sees an error.
    void RetryLater(std::function<void()> step)
    {
        retry_.expires_after(std::chrono::milliseconds(2));
        retry_.async_wait([step = std::move(step)](const boost::system::error_code& error) {
            if (!error)
                step();
        });
    }

    Impl& owner_;
    // The kernel's receive time of what the last read took, if known.
    std::optional<std::chrono::system_clock::time_point> stamp_;

private:
    // Appends the chunk and cuts out every complete line, keeping its "\r\n"; a partial tail stays
    // in pending_ for the next read. All lines cut from one chunk share the same `at`. Each line
    // is recorded and waiters are woken before it is answered, so a test waking on a line may see
    // it before its echo is sent.
    void Received(size_t n)
    {
        const auto at = Clock::now();
        pending_.append(chunk_.data(), n);
        size_t end;
        while ((end = pending_.find("\r\n")) != std::string::npos) {
            std::string line = pending_.substr(0, end + 2);
            pending_.erase(0, end + 2);
            bool drop = false;
            {
                std::lock_guard guard(owner_.lock);
                owner_.lines.push_back({line, at, source_, stamp_});
                drop = owner_.dropAfter > 0 && --owner_.dropAfter == 0;
                if (drop)
                    owner_.dropAfter = owner_.dropEvery;
            }
            owner_.changed.notify_all();
            // The line that triggers a drop is recorded but never answered. Returning stops the
            // cutting, so lines still in pending_ are neither recorded nor answered. The read
            // issued after this handler then fails on the closed descriptor, and the session is
            // forgotten.
            if (drop)
                return Close();
            Answer(owner_.AnswersFor(line));
        }
    }

    // The front entry is popped only after its write completes, so the string stays alive while
    // asio uses its buffer. On a transient error the same front entry is written again after 2 ms.
    void WriteNext()
    {
        AsyncWrite(asio::buffer(outbox_.front()),
                   [self = shared_from_this()](const boost::system::error_code& error, size_t) {
                       if (error) {
                           if (self->Transient(error))
                               self->RetryLater([self] { self->WriteNext(); });
                           return;
                       }
                       self->outbox_.pop_front();
                       if (!self->outbox_.empty())
                           self->WriteNext();
                   });
    }

    std::string source_;
    asio::steady_timer retry_;
    // One read's worth of bytes; a TCP read stops at a line end and so may take less.
    std::array<char, 4096> chunk_{};
    // Bytes after the last "\r\n" seen, waiting for the rest of their line.
    std::string pending_;
    std::deque<std::string> outbox_;
};

namespace {

// Every TCP client shares the source "tcp". The constructor asks the kernel for nanosecond receive
// timestamps so ReadLine can fill stamp_; if setsockopt fails, that failure is ignored and stamps
// stay empty.
class TcpSession final : public ProcessorSimulator::Impl::Session {
public:
    TcpSession(ProcessorSimulator::Impl& owner, tcp::socket socket) : Session(owner, "tcp"), socket_(std::move(socket))
    {
        const int on = 1;
        ::setsockopt(socket_.native_handle(), SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
    }
    void Start() override { Read(); }
    // Shutting down before closing lets the client see end of stream. Errors, such as on an
    // already closed socket, are ignored.
    void Close() override
    {
        boost::system::error_code ignored;
        socket_.shutdown(tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
    }

protected:
    // A line at a time, so that each gets the receive time of its own end.
    void AsyncRead(asio::mutable_buffer buffer,
                   std::function<void(const boost::system::error_code&, size_t)> done) override
    {
        // Waits for readability instead of reading through asio, then reads by hand with recvmsg
        // so the timestamp control data is available. EAGAIN is reported as a zero-byte success,
        // so Read simply waits again. A zero-byte recv becomes eof, and any other failure carries
        // errno.
        socket_.async_wait(tcp::socket::wait_read, [this, self = shared_from_this(), buffer,
                                                    done](boost::system::error_code error) {
            const ssize_t n = error ? 0 : ReadLine(buffer);
            if (n < 0 && errno == EAGAIN)
                return done({}, 0);
            if (!error && n <= 0)
                error = n == 0 ? asio::error::eof : boost::system::error_code(errno, boost::system::system_category());
            done(error, n > 0 ? size_t(n) : 0);
        });
    }
    void AsyncWrite(asio::const_buffer buffer,
                    std::function<void(const boost::system::error_code&, size_t)> done) override
    {
        asio::async_write(socket_, buffer, std::move(done));
    }

private:
    // Peeks at what is queued, finds the first "\r\n", then takes only up to and including it, so
    // each recvmsg ends at one line end. Example: with "A\r\nB\r\n" queued, the peek returns 6
    // bytes, end is 1 and recvmsg takes 3; "B\r\n" stays queued for the next wait. With no line
    // end among the peeked bytes, it takes them all.
    ssize_t ReadLine(asio::mutable_buffer buffer)
    {
        const int fd = socket_.native_handle();
        // Cleared first, so a read that yields no timestamp does not keep the previous line's.
        stamp_.reset();
        const ssize_t peeked = ::recv(fd, buffer.data(), buffer.size(), MSG_PEEK | MSG_DONTWAIT);
        if (peeked <= 0)
            return peeked;
        const size_t end = std::string_view(static_cast<const char*>(buffer.data()), size_t(peeked)).find("\r\n");
        iovec part{buffer.data(), end == std::string_view::npos ? size_t(peeked) : end + 2};
        // Room for one timespec control message; the loop still walks every header and keeps only
        // an SCM_TIMESTAMPNS one.
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
        msghdr message{nullptr, 0, &part, 1, control, sizeof control, 0};
        const ssize_t n = ::recvmsg(fd, &message, MSG_DONTWAIT);
        for (cmsghdr* c = n > 0 ? CMSG_FIRSTHDR(&message) : nullptr; c; c = CMSG_NXTHDR(&message, c)) {
            timespec ts{};
            std::memcpy(&ts, CMSG_DATA(c), sizeof ts);
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS)
                stamp_ = std::chrono::system_clock::time_point(
                    std::chrono::duration_cast<std::chrono::system_clock::duration>(
                        std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec)));
        }
        return n;
    }

    tcp::socket socket_;
};

// The master side of a pseudo-terminal; the slave path is the device.
class PtySession final : public ProcessorSimulator::Impl::Session {
public:
    // The stream_descriptor takes ownership of the master and closes it on Close or on
    // destruction. The source is the slave path, so TextsFrom, PushTo and ClosePty find this
    // terminal by that path.
    PtySession(ProcessorSimulator::Impl& owner, int master, const std::string& slavePath)
        : Session(owner, slavePath), master_(owner.io, master)
    {
    }
    void Start() override { Read(); }
    void Close() override
    {
        boost::system::error_code ignored;
        master_.close(ignored);
    }

protected:
    void AsyncRead(asio::mutable_buffer buffer,
                   std::function<void(const boost::system::error_code&, size_t)> done) override
    {
        master_.async_read_some(buffer, std::move(done));
    }
    void AsyncWrite(asio::const_buffer buffer,
                    std::function<void(const boost::system::error_code&, size_t)> done) override
    {
        asio::async_write(master_, buffer, std::move(done));
    }
    // EIO counts as transient only while the master is still open, so after Close the failed read
    // is final and the session is forgotten.
    bool Transient(const boost::system::error_code& error) const override
    {
        return master_.is_open() && error == boost::system::error_code(EIO, boost::system::system_category());
    }

private:
    asio::posix::stream_descriptor master_;
};

} // namespace

// Searches the newest rule first, and only the first rule whose keyword starts the line is tried.
// Its count is raised under the lock, then the responder runs unlocked, so it may call locking
// methods such as Respond. If it returns nullopt, older matching rules are not consulted and the
// line falls to the default: an echo of the line itself after echoDelay, or no answer.
std::vector<ProcessorSimulator::Answer> ProcessorSimulator::Impl::AnswersFor(const std::string& line)
{
    std::unique_lock guard(lock);
    for (auto rule = rules.rbegin(); rule != rules.rend(); ++rule) {
        if (!line.starts_with(rule->keyword))
            continue;
        const int nth = ++rule->seen;
        // Copied so the responder stays valid while unlocked, even if Respond grows `rules` and
        // moves its elements meanwhile.
        Responder responder = rule->responder;
        guard.unlock();
        if (auto answers = responder(line, nth))
            return *answers;
        // Relocked because echoAll and echoDelay are read below.
        guard.lock();
        break;
    }
    if (!echoAll)
        return {};
    return {{line, echoDelay}};
}

// Called only from a read handler on the I/O thread; the session object lives on in that handler's
// shared_ptr until the handler returns.
void ProcessorSimulator::Impl::Forget(const Session* session)
{
    std::erase_if(sessions, [session](const auto& held) { return held.get() == session; });
    CountSessions();
}

// Runs on the I/O thread after each change of `sessions`, publishing its size for
// WaitForOpenConnections.
void ProcessorSimulator::Impl::CountSessions()
{
    {
        std::lock_guard guard(lock);
        open = sessions.size();
    }
    changed.notify_all();
}

void ProcessorSimulator::Impl::Accept()
{
    acceptor.async_accept([this](const boost::system::error_code& error, tcp::socket socket) {
        // Any accept error, as when Stop closes the acceptor, ends the chain without re-arming.
        if (error)
            return;
        std::shared_ptr<Session> session = std::make_shared<TcpSession>(*this, std::move(socket));
        sessions.push_back(session);
        {
            std::lock_guard guard(lock);
            // Counts every TCP client ever accepted and never falls; pseudo-terminals don't add to
            // it.
            ++connections;
        }
        CountSessions();
        session->Start();
        Accept();
    });
}

// Binds to loopback only; port 0 lets the system pick, and Port() reports the result.
// reuse_address lets a port a stopped simulator used be bound again at once. Accept is armed
// before the thread calls run(), so run() has work and does not return at once. Failures of open,
// bind or listen throw out of the constructor.
ProcessorSimulator::ProcessorSimulator(uint16_t port) : impl_(std::make_unique<Impl>())
{
    const tcp::endpoint loopback(asio::ip::make_address_v4("127.0.0.1"), port);
    impl_->acceptor.open(loopback.protocol());
    impl_->acceptor.set_option(tcp::acceptor::reuse_address(true));
    impl_->acceptor.bind(loopback);
    impl_->acceptor.listen();
    impl_->Accept();
    impl_->thread = std::thread([impl = impl_.get()] { impl->io.run(); });
}

ProcessorSimulator::~ProcessorSimulator()
{
    Stop();
}

// The acceptor and `sessions` belong to the I/O thread, so they are closed there. io.stop then
// makes run() return, which lets join complete.
void ProcessorSimulator::Stop()
{
    if (impl_->stopped)
        return;
    impl_->stopped = true;
    asio::post(impl_->io, [impl = impl_.get()] {
        boost::system::error_code ignored;
        impl->acceptor.close(ignored);
        for (auto& session : impl->sessions)
            session->Close();
        impl->sessions.clear();
        impl->io.stop();
    });
    impl_->thread.join();
}

// Reads the bound endpoint, so when 0 was passed it returns the port the system chose.
uint16_t ProcessorSimulator::Port() const
{
    return impl_->acceptor.local_endpoint().port();
}

void ProcessorSimulator::SetEchoAll(bool echo, Millis delay)
{
    std::lock_guard guard(impl_->lock);
    impl_->echoAll = echo;
    impl_->echoDelay = delay;
}

// Rules are only ever appended. A newer rule for the same keyword, or for a shorter keyword that
// starts the same lines, shadows older ones, because AnswersFor searches from the back.
void ProcessorSimulator::Respond(const std::string& keyword, Responder responder)
{
    std::lock_guard guard(impl_->lock);
    impl_->rules.push_back({keyword, std::move(responder), 0});
}

// Answers with the line itself after `delay`, whatever echoAll says.
void ProcessorSimulator::Echo(const std::string& keyword, Millis delay)
{
    Respond(keyword, [delay](const std::string& line, int) {
        return std::optional<std::vector<Answer>>{{{line, delay}}};
    });
}

// An empty answer list, unlike nullopt, keeps the line from the default echo.
void ProcessorSimulator::Silence(const std::string& keyword)
{
    Respond(keyword, [](const std::string&, int) { return std::optional<std::vector<Answer>>{std::vector<Answer>{}}; });
}

// Polls before the nth return nullopt and so get the default. With nth 2, the first poll is
// echoed, and the second and later polls get "GP CDMS 0".
void ProcessorSimulator::AnswerDisplayModeStoredFrom(int nth)
{
    Respond("GP CDMS 1", [nth](const std::string&, int seen) -> std::optional<std::vector<Answer>> {
        if (seen < nth)
            return std::nullopt;
        return std::vector<Answer>{{"GP CDMS 0\r\n", Millis{0}}};
    });
}

void ProcessorSimulator::AnswerInputSignal(int width, int height)
{
    // The poll loses its "\r\n" and gets the signal appended: "I_F RISR 1 2\r\n" with 1920 by 1080
    // becomes "I_F RISR 1 2 0 0 1920 1080 2 6000\r\n".
    const std::string signal = " 0 0 " + std::to_string(width) + " " + std::to_string(height) + " 2 6000\r\n";
    Respond("I_F RISR", [signal](const std::string& line, int) -> std::optional<std::vector<Answer>> {
        return std::vector<Answer>{{line.substr(0, line.size() - 2) + signal, Millis{0}}};
    });
}

void ProcessorSimulator::AnswerOsdSavedFrom(int nth)
{
    // Only the status polls count, not the save request before them; the
    // responders run on the I/O thread alone, so a plain counter will do.
    auto polls = std::make_shared<int>(0);
    // Two rules, one per keyword, share `polls`, so input and output polls count together toward
    // nth.
    for (std::string keyword : {"I_F OSDSA", "O_F OSDSA"}) {
        Respond(keyword, [nth, keyword, polls](const std::string& line, int) -> std::optional<std::vector<Answer>> {
            int a = 0, b = 0, status = 0;
            const std::string format = keyword + " %d %d %d";
            // Lines that don't scan to three numbers, or whose third number isn't 2, return
            // nullopt before the counter is touched, and get the default.
            if (std::sscanf(line.c_str(), format.c_str(), &a, &b, &status) != 3 || status != 2)
                return std::nullopt;
            if (++*polls < nth)
                return std::nullopt;
            // Example: with nth 1, "I_F OSDSA 1 2 2\r\n" is answered with "I_F OSDSA 1 2 3\r\n".
            char answer[64];
            std::snprintf(answer, sizeof answer, "%s %d %d 3\r\n", keyword.c_str(), a, b);
            return std::vector<Answer>{{answer, Millis{0}}};
        });
    }
}

void ProcessorSimulator::AnswerType(int type, int count)
{
    const std::string answer = "GP TYPE " + std::to_string(type) + " " + std::to_string(count) + "\r\n";
    // The keyword also matches longer lines such as "GP TYPE 5"; only the two exact forms are
    // answered, and any other goes to the default.
    Respond("GP TYPE", [answer](const std::string& line, int) -> std::optional<std::vector<Answer>> {
        if (line != "GP TYPE\r\n" && line != "GP TYPE 0\r\n")
            return std::nullopt;
        return std::vector<Answer>{{answer, Millis{0}}};
    });
}

// Posted, because only the I/O thread touches `sessions`; it returns before anything is written,
// and it reaches TCP clients and pseudo-terminals alike.
void ProcessorSimulator::Push(const std::string& text)
{
    asio::post(impl_->io, [impl = impl_.get(), text] {
        for (auto& session : impl->sessions)
            session->Write(text);
    });
}

std::vector<ProcessorSimulator::Line> ProcessorSimulator::Lines() const
{
    std::lock_guard guard(impl_->lock);
    return impl_->lines;
}

std::vector<std::string> ProcessorSimulator::Texts() const
{
    std::lock_guard guard(impl_->lock);
    std::vector<std::string> texts;
    texts.reserve(impl_->lines.size());
    for (const auto& line : impl_->lines)
        texts.push_back(line.text);
    return texts;
}

void ProcessorSimulator::ClearLines()
{
    std::lock_guard guard(impl_->lock);
    impl_->lines.clear();
}

// Counts every line recorded since the last ClearLines, from every source.
bool ProcessorSimulator::WaitForLines(size_t count, Millis timeout) const
{
    std::unique_lock guard(impl_->lock);
    return impl_->changed.wait_for(guard, timeout, [&] { return impl_->lines.size() >= count; });
}

bool ProcessorSimulator::WaitForLine(const std::string& text, Millis timeout) const
{
    std::unique_lock guard(impl_->lock);
    return impl_->changed.wait_for(guard, timeout, [&] {
        return std::any_of(impl_->lines.begin(), impl_->lines.end(),
                           [&](const Line& line) { return line.text == text; });
    });
}

bool ProcessorSimulator::WaitForConnection(Millis timeout) const
{
    std::unique_lock guard(impl_->lock);
    return impl_->changed.wait_for(guard, timeout, [&] { return impl_->connections > 0; });
}

// `open` counts pseudo-terminals too; with count 0 and nothing open, the wait returns true at
// once.
bool ProcessorSimulator::WaitForOpenConnections(size_t count, Millis timeout) const
{
    std::unique_lock guard(impl_->lock);
    return impl_->changed.wait_for(guard, timeout, [&] { return impl_->open <= count; });
}

size_t ProcessorSimulator::Connections() const
{
    std::lock_guard guard(impl_->lock);
    return impl_->connections;
}

// Blocks until the posted work has run, which `done` needs because it lives on this stack.
// Pseudo-terminal masters are closed as well, while the acceptor keeps listening.
void ProcessorSimulator::DropConnections()
{
    std::promise<void> done;
    asio::post(impl_->io, [impl = impl_.get(), &done] {
        for (auto& session : impl->sessions)
            session->Close();
        impl->sessions.clear();
        impl->CountSessions();
        done.set_value();
    });
    done.get_future().wait();
}

// Replaces any earlier setting, and 0 turns drops off. Lines from every connection draw the same
// count down.
void ProcessorSimulator::DropAfterLines(size_t count)
{
    std::lock_guard guard(impl_->lock);
    impl_->dropAfter = count;
    impl_->dropEvery = 0;
}

void ProcessorSimulator::DropEveryLines(size_t count)
{
    std::lock_guard guard(impl_->lock);
    impl_->dropAfter = impl_->dropEvery = count;
}

// Raw mode passes bytes through unchanged, without echo or line editing. On openpty failure it
// returns an empty path and creates no session; otherwise it returns only once the session is held
// and reading.
std::string ProcessorSimulator::OpenPty()
{
    int master = -1;
    int slave = -1;
    char name[256] = {};
    termios raw{};
    cfmakeraw(&raw);
    if (::openpty(&master, &slave, name, &raw, nullptr) != 0)
        return {};
    // The slave is only for the link under test; the simulator never holds it.
    ::close(slave);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    std::promise<void> done;
    const std::string path = name;
    asio::post(impl_->io, [impl = impl_.get(), master, path, &done] {
        std::shared_ptr<Impl::Session> session = std::make_shared<PtySession>(*impl, master, path);
        impl->sessions.push_back(session);
        impl->CountSessions();
        session->Start();
        done.set_value();
    });
    done.get_future().wait();
    return path;
}

// Closes and removes every session with this source, then waits. The closed master's pending read
// then fails, and Forget finds nothing left to erase.
void ProcessorSimulator::ClosePty(const std::string& slavePath)
{
    std::promise<void> done;
    asio::post(impl_->io, [impl = impl_.get(), slavePath, &done] {
        for (auto it = impl->sessions.begin(); it != impl->sessions.end();) {
            if ((*it)->Source() == slavePath) {
                (*it)->Close();
                it = impl->sessions.erase(it);
            } else {
                ++it;
            }
        }
        impl->CountSessions();
        done.set_value();
    });
    done.get_future().wait();
}

// The source is "tcp" for all TCP clients together, or a slave path for one pseudo-terminal.
std::vector<std::string> ProcessorSimulator::TextsFrom(const std::string& source) const
{
    std::lock_guard guard(impl_->lock);
    std::vector<std::string> texts;
    for (const auto& line : impl_->lines)
        if (line.source == source)
            texts.push_back(line.text);
    return texts;
}

// Opens the slave itself, non-blocking and without making it the controlling terminal, and asks
// FIONREAD how many bytes wait there; any failure reads as 0.
size_t ProcessorSimulator::Unread(const std::string& slavePath)
{
    const int fd = ::open(slavePath.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    int count = 0;
    if (fd < 0 || ::ioctl(fd, FIONREAD, &count) != 0)
        count = 0;
    if (fd >= 0)
        ::close(fd);
    return static_cast<size_t>(count);
}

// Posted like Push; a source matching no session writes nothing, and "tcp" reaches every TCP
// client.
void ProcessorSimulator::PushTo(const std::string& source, const std::string& text)
{
    asio::post(impl_->io, [impl = impl_.get(), source, text] {
        for (auto& session : impl->sessions)
            if (session->Source() == source)
                session->Write(text);
    });
}
