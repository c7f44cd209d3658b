/*
 * Binds a loopback socket, learns its port and serves a single client on a thread of its own, so a
 * test can point the code it checks at Url(). Only that thread writes `received_`, and Received()
 * joins it before reading, so the string needs no lock. The destructor raises `stop_`, shuts the
 * listener down to end a pending accept, and joins.
 */
#pragma once
// The tests' own HTTP server on 127.0.0.1, over the system's sockets. This header comes
// before the socket stand-in's, whose constants then stand aside.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

// A one-connection server on 127.0.0.1: reads the whole request, then writes the response
// in pieces of `step` bytes (so the client sees partial lines) and closes.
class LocalServer {
public:
    explicit LocalServer(std::string response, size_t step = 7, bool answer = true)
        : response_(std::move(response)), step_(step), answer_(answer)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // The port stays 0, so the system picks a free one, which getsockname reads back below.
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(listener_, 1);
        socklen_t length = sizeof(address);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // Started last: Serve() uses the members set above.
        thread_ = std::thread([this] { Serve(); });
    }
    ~LocalServer()
    {
        stop_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }
    int Port() const { return port_; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/report"; }
    std::string Received()
    {
        thread_.join();
        // The destructor joins again, and joining a finished thread twice throws, so an empty one
        // takes its place.
        thread_ = std::thread([] {});
        return received_;
    }

private:
    void Serve()
    {
        const int connection = ::accept(listener_, nullptr, nullptr);
        if (connection < 0)
            return;
        char bytes[512];
        for (;;) {
            const size_t headerEnd = received_.find("\r\n\r\n");
            if (headerEnd != std::string::npos) {
                const size_t at = received_.find("Content-Length: ");
                const size_t length = at == std::string::npos ? 0 : std::stoul(received_.substr(at + 16));
                // With the blank line at 100 and a length of 20, reading goes on until 124 bytes
                // are in.
                if (received_.size() >= headerEnd + 4 + length)
                    break;
            }
            const ssize_t n = ::recv(connection, bytes, sizeof(bytes), 0);
            if (n <= 0)
                break;
            received_.append(bytes, static_cast<size_t>(n));
        }
        if (!answer_) {
            while (!stop_)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // A 20-byte response with step 7 goes out as 7, 7 and 6 bytes. The step must be above 0 or
        // `at` never moves.
        for (size_t at = 0; answer_ && at < response_.size(); at += step_) {
            ::send(connection, response_.data() + at, std::min(step_, response_.size() - at), MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ::close(connection);
    }

    std::string response_;
    size_t step_;
    bool answer_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::string received_;
    std::thread thread_;
};

// A port on 127.0.0.1 that nobody listens on.
inline int UnusedLocalPort()
{
    LocalServer closed("");
    // The number is copied out before `closed` is destroyed, which closes the listener.
    return closed.Port();
}

} // namespace
