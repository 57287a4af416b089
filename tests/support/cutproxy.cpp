/*
 * Passes bytes between TCP clients and a Unix socket from one worker thread. The other threads
 * only change the state under the mutex and then write a byte to the wake pipe; the worker,
 * blocked in poll, wakes, reads the state again and builds its poll list from it. The connection
 * pairs belong to the worker until the destructor has joined it. A cut is made by leaving the
 * sockets out of the poll list, so unread bytes wait in the kernel's buffers.
 */
#include "support/cutproxy.h"

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace testsupport {

CutProxy::CutProxy(const QString& serverSocket) : socket_(serverSocket)
{
    // The pipe comes first: without it the worker could not be woken, and so not stopped either.
    if (::pipe2(wake_, O_CLOEXEC) != 0)
        return;
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // loopback only
    socklen_t length = sizeof address;
    // The address has port 0, so the kernel picks a free one and getsockname tells which. port_ is
    // set only when every step succeeded.
    if (listener_ >= 0 && ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        ::listen(listener_, 16) == 0 && ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port_ = ntohs(address.sin_port);
    if (port_)
        worker_ = std::thread([this] { run(); });
}

CutProxy::~CutProxy()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // Without this the join could wait for good on a poll that has no timeout.
    wake();
    if (worker_.joinable())
        worker_.join();
    for (const Pair& p : pairs_) {
        ::close(p.client);
        ::close(p.server);
    }
    for (int fd : {listener_, wake_[0], wake_[1]})
        if (fd >= 0)
            ::close(fd);
}

QString CutProxy::hostAndPort() const
{
    return QStringLiteral("host=127.0.0.1 port=%1").arg(port_);
}

void CutProxy::cut(std::chrono::milliseconds lasting)
{
    {
        // The state is set before the wake, so the woken worker finds it. The call does not wait
        // for the worker: a round already past its poll still finishes.
        std::lock_guard lock(mutex_);
        cut_ = true;
        cutEnds_ = std::chrono::steady_clock::now() + lasting;
    }
    wake();
}

void CutProxy::restore()
{
    {
        std::lock_guard lock(mutex_);
        cut_ = false;
    }
    wake();
}

bool CutProxy::isCut() const
{
    std::lock_guard lock(mutex_);
    // The time is checked too, because cut_ stays set after the span's end until the worker next
    // looks.
    return cut_ && std::chrono::steady_clock::now() < cutEnds_;
}

void CutProxy::wake()
{
    const char byte = 0;
    if (wake_[1] >= 0)
        (void)!::write(wake_[1], &byte, 1);
}

void CutProxy::accept()
{
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0)
        return;
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = socket_.toLocal8Bit();
    // The structure starts zeroed and its last byte is never written, so the path stays
    // terminated.
    std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
    // When the server cannot be reached the client is closed at once and sees a lost connection,
    // not a silent one.
    if (server < 0 || ::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(client);
        if (server >= 0)
            ::close(server);
        return;
    }
    pairs_.push_back({client, server});
}

bool CutProxy::forward(int from, int to)
{
    char buffer[16384];
    const ssize_t got = ::read(from, buffer, sizeof buffer);
    // An interrupted read keeps the pair for the next round; end of data or another error ends it.
    if (got <= 0)
        return got < 0 && errno == EINTR;
    // A write may take only part of the buffer, so it goes on until all that was read is sent.
    for (ssize_t sent = 0; sent < got;) {
        const ssize_t n = ::write(to, buffer + sent, std::size_t(got - sent));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

void CutProxy::dropGivenUp()
{
    std::vector<Pair> kept;
    for (const Pair& p : pairs_) {
        pollfd client{p.client, POLLRDHUP, 0};
        // The zero timeout only asks for the present state. Bytes from a client that is still
        // there do not count, as POLLIN is not requested.
        if (::poll(&client, 1, 0) > 0 && (client.revents & (POLLRDHUP | POLLHUP | POLLERR))) {
            ::close(p.client);
            ::close(p.server);
        } else {
            kept.push_back(p);
        }
    }
    pairs_ = std::move(kept);
}

void CutProxy::run()
{
    bool wasCut = false;
    for (;;) {
        bool isCut = false;
        int timeout = -1;
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;
            if (cut_ && std::chrono::steady_clock::now() >= cutEnds_)
                cut_ = false;
            isCut = cut_;
            // The cast drops the fraction, so 0.4 ms left would give 0 and poll would return at
            // once, again and again; with the 1 added it waits past the end.
            if (isCut)
                timeout = int(std::chrono::duration_cast<std::chrono::milliseconds>(cutEnds_ -
                                                                                     std::chrono::steady_clock::now())
                                  .count()) +
                          1;
        }
        if (isCut) {
            wasCut = true;
        } else if (wasCut) {
            wasCut = false;
            // Must run before the sockets are polled again, or the bytes of a client that has gone
            // would be forwarded first.
            dropGivenUp();
        }
        // Entry 0 is the wake pipe, 1 the listener, then client and server of pair i at 2 + 2i and
        // 3 + 2i. During a cut only entry 0 exists.
        std::vector<pollfd> waiting{{wake_[0], POLLIN, 0}};
        if (!isCut) {
            waiting.push_back({listener_, POLLIN, 0});
            for (const Pair& p : pairs_) {
                waiting.push_back({p.client, POLLIN, 0});
                waiting.push_back({p.server, POLLIN, 0});
            }
        }
        if (::poll(waiting.data(), waiting.size(), timeout) < 0 && errno != EINTR)
            return;
        if (waiting[0].revents) {
            char drained[64];
            (void)!::read(wake_[0], drained, sizeof drained);
            continue;  // the state may have changed: look again
        }
        // The cut's timeout ran out; the loop's start ends the cut. Entry 1 does not exist in this
        // round.
        if (isCut)
            continue;
        if (waiting[1].revents)
            accept();
        std::vector<Pair> kept;
        // accept may just have added a pair. With two pairs polled the list has 6 entries: i = 2
        // would need entry 7, so the loop stops, and the one below keeps pairs from (6 - 2) / 2 =
        // 2 on.
        for (std::size_t i = 0; i < pairs_.size() && 2 + 2 * i + 1 < waiting.size(); ++i) {
            const Pair p = pairs_[i];
            bool open = true;
            if (waiting[2 + 2 * i].revents)
                open = forward(p.client, p.server);
            if (open && waiting[2 + 2 * i + 1].revents)
                open = forward(p.server, p.client);
            if (open) {
                kept.push_back(p);
            } else {
                ::close(p.client);
                ::close(p.server);
            }
        }
        // Those accepted in this round were not polled yet.
        for (std::size_t i = (waiting.size() - 2) / 2; i < pairs_.size(); ++i)
            kept.push_back(pairs_[i]);
        pairs_ = std::move(kept);
    }
}

}  // namespace testsupport
