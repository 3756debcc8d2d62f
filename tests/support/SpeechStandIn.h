// A stand-in for speech-dispatcher: listens on a Unix socket, answers the client's protocol
// lines the way the service does, and records them. SPEECHD_ADDRESS=unix_socket:<Path()>
// points libspeechd at it. A client that asked for the end and cancel notices gets them: a
// text counts as being spoken until EndSpeaking (or, with EndTextsAtOnce, right after it is
// queued); CANCEL ends it as cancelled.
#pragma once

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

class cSpeechStandIn
{
  public:
    explicit cSpeechStandIn(const std::string& socketPath) : path(socketPath)
    {
        listener = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        unlink(path.c_str());
        if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener, 4) != 0)
            return;
        listening = true;
        thread = std::thread([this] { Serve(); });
    }
    ~cSpeechStandIn()
    {
        stop = true;
        if (thread.joinable()) thread.join();
        if (listener >= 0) close(listener);
        unlink(path.c_str());
    }
    cSpeechStandIn(const cSpeechStandIn&) = delete;
    cSpeechStandIn& operator=(const cSpeechStandIn&) = delete;

    bool Listening() const { return listening; }
    std::string Address() const { return "unix_socket:" + path; }

    // Every command line received, in order, and each spoken text as "SAY <text>" where its
    // SPEAK stood (the lines of a text joined by '\n').
    std::vector<std::string> Record()
    {
        std::lock_guard<std::mutex> hold(lock);
        return record;
    }
    // The spoken texts alone.
    std::vector<std::string> Spoken()
    {
        std::vector<std::string> out;
        for (const std::string& line : Record())
            if (line.rfind("SAY ", 0) == 0) out.push_back(line.substr(4));
        return out;
    }
    // Every client's text being spoken ends now (a 702 notice to those that asked for it).
    void EndSpeaking() { endsAsked.fetch_add(1); }
    void EndTextsAtOnce(bool atOnce) { endAtOnce = atOnce; }
    // How many end notices went out.
    int EndsSent() const { return endsSent.load(); }

    // How many lines start with the prefix.
    size_t Count(const std::string& prefix)
    {
        size_t n = 0;
        for (const std::string& line : Record())
            if (line.rfind(prefix, 0) == 0) ++n;
        return n;
    }

  private:
    struct sClient
    {
        int fd = -1;
        std::string pending;
        bool inText = false;
        std::string text;
        bool notifyEnd = false, notifyCancel = false;
        int speaking = 0; // the number of the text being spoken; 0 none
    };

    void Send(int fd, const std::string& reply) { (void)!write(fd, reply.data(), reply.size()); }

    // A notice: the message's number, the client's, then the event.
    void Notify(sClient& client, int code, const char* event)
    {
        const std::string c = std::to_string(code);
        Send(client.fd,
             c + "-" + std::to_string(client.speaking) + "\r\n" + c + "-1\r\n" + c + " " + event + "\r\n");
        client.speaking = 0;
        if (code == 702) endsSent.fetch_add(1);
    }
    void End(sClient& client)
    {
        if (client.speaking == 0) return;
        if (client.notifyEnd)
            Notify(client, 702, "END");
        else
            client.speaking = 0;
    }

    void Keep(const std::string& line)
    {
        std::lock_guard<std::mutex> hold(lock);
        record.push_back(line);
    }

    // One line from the client; false when the connection ends.
    bool Answer(sClient& client, const std::string& line)
    {
        if (client.inText)
        {
            if (line == ".")
            {
                client.inText = false;
                Keep("SAY " + client.text);
                Send(client.fd, "225-" + std::to_string(++messageId) + "\r\n225 OK MESSAGE QUEUED\r\n");
                client.speaking = messageId;
                if (endAtOnce) End(client);
                return true;
            }
            // A text line that begins with a dot comes with a second one in front.
            const std::string body = line.rfind("..", 0) == 0 ? line.substr(1) : line;
            client.text += (client.text.empty() ? "" : "\n") + body;
            return true;
        }
        // Commands are compared without regard to case.
        std::string command = line;
        for (char& ch : command)
            if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
        Keep(line);
        if (command == "SPEAK")
        {
            client.inText = true;
            client.text.clear();
            Send(client.fd, "230 OK RECEIVING DATA\r\n");
        }
        else if (command.rfind("SET SELF NOTIFICATION ", 0) == 0)
        {
            const bool on = command.size() > 3 && command.compare(command.size() - 3, 3, " ON") == 0;
            if (command.find(" END ") != std::string::npos || command.find(" ALL ") != std::string::npos)
                client.notifyEnd = on;
            if (command.find(" CANCEL ") != std::string::npos || command.find(" ALL ") != std::string::npos)
                client.notifyCancel = on;
            Send(client.fd, "218 NOTIFICATION SET\r\n");
        }
        else if (command.rfind("CANCEL", 0) == 0)
        {
            Send(client.fd, "213 OK CANCELED\r\n");
            if (client.speaking != 0 && client.notifyCancel) Notify(client, 703, "CANCELED");
            client.speaking = 0;
        }
        else if (command == "QUIT")
        {
            Send(client.fd, "231 HAPPY HACKING\r\n");
            return false;
        }
        else
            Send(client.fd, "200 OK\r\n");
        return true;
    }

    void Serve()
    {
        std::vector<sClient> clients;
        while (!stop)
        {
            std::vector<pollfd> fds;
            fds.push_back({listener, POLLIN, 0});
            for (const sClient& c : clients)
                fds.push_back({c.fd, POLLIN, 0});
            const int asked = endsAsked.load();
            if (asked != endsDone)
            {
                endsDone = asked;
                for (sClient& c : clients)
                    End(c);
            }
            if (poll(fds.data(), fds.size(), 20) <= 0) continue;
            if (fds[0].revents & POLLIN)
            {
                const int fd = accept(listener, nullptr, nullptr);
                if (fd >= 0)
                {
                    sClient client;
                    client.fd = fd;
                    clients.push_back(client);
                }
            }
            for (size_t i = 1; i < fds.size(); ++i)
            {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                sClient& c = clients[i - 1];
                char buffer[4096];
                const ssize_t got = read(c.fd, buffer, sizeof buffer);
                bool open = got > 0;
                if (open) c.pending.append(buffer, size_t(got));
                size_t end;
                while (open && (end = c.pending.find("\r\n")) != std::string::npos)
                {
                    const std::string line = c.pending.substr(0, end);
                    c.pending.erase(0, end + 2);
                    open = Answer(c, line);
                }
                if (!open)
                {
                    close(c.fd);
                    c.fd = -1;
                }
            }
            std::erase_if(clients, [](const sClient& c) { return c.fd < 0; });
        }
        for (sClient& c : clients)
            close(c.fd);
    }

    std::string path;
    int listener = -1;
    bool listening = false;
    std::atomic<bool> stop{false};
    std::thread thread;
    std::mutex lock;
    std::vector<std::string> record;
    int messageId = 0;
    std::atomic<int> endsAsked{0};
    int endsDone = 0;
    std::atomic<bool> endAtOnce{false};
    std::atomic<int> endsSent{0};
};
