#pragma once
// A proxy on loopback between clients and a server that listens on a Unix socket (the
// tests' PostgreSQL server): a client connects to 127.0.0.1 on port() as to a server
// across a network. While cut, it forwards nothing either way and takes no new
// connection, as a cut network leaves a workstation and its server: the connections stay
// open, what a client sends is taken and never answered, a new connection is never
// answered either. restore(), or the end of the cut's span, forwards again; what a
// connection's client sent into the cut arrives then, unless the client gave up.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <QString>

namespace testsupport {

class CutProxy {
public:
    explicit CutProxy(const QString& serverSocket);
    ~CutProxy();
    CutProxy(const CutProxy&) = delete;
    CutProxy& operator=(const CutProxy&) = delete;

    // 0 when it could not listen.
    int port() const { return port_; }
    // "host=127.0.0.1 port=PORT": to put in place of a connection's host and port.
    QString hostAndPort() const;
    // Cut for at most `lasting` (a test whose step waits out the cut ends all the same).
    void cut(std::chrono::milliseconds lasting = std::chrono::minutes(2));
    void restore();
    bool isCut() const;

private:
    struct Pair {
        int client = -1;
        int server = -1;
    };
    void run();
    void wake();
    void accept();
    // After a cut: the connections whose client gave up meanwhile (closed or reset its
    // end) are dropped with what they hold, as TCP never delivers what such a client
    // sent into the cut.
    void dropGivenUp();
    // Forwards what `from` has to `to`; false when either end closed.
    static bool forward(int from, int to);

    QString socket_;
    int listener_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};
    std::vector<Pair> pairs_;  // the worker's alone
    mutable std::mutex mutex_;
    bool cut_ = false;
    bool stopping_ = false;
    std::chrono::steady_clock::time_point cutEnds_;
    std::thread worker_;
};

}  // namespace testsupport
