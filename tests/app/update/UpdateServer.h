// The stand-in for the maker's update server that the update tests start: update_server.py on
// 127.0.0.1, run by the host's python3 (Wine starts Unix programs), told over its port which
// reply to give and asked what it saw.
#pragma once

#include <string>

class UpdateServer
{
public:
    // Starts the server and waits for its port; IsRunning says whether that worked.
    UpdateServer();
    // Ends the server.
    ~UpdateServer();
    UpdateServer(const UpdateServer&) = delete;
    UpdateServer& operator=(const UpdateServer&) = delete;

    bool IsRunning() const { return m_port != 0; }
    // "127.0.0.1:<port>", the update server setting that reaches it.
    std::string Address() const;
    // The reply of the next checks (see update_server.py); false when the server did not take it.
    bool SetScenario(const std::string& scenario, const std::string& argument = {});

    struct Stats
    {
        int requests = -1;      // checks received
        int open = -1;          // their connections still open
        long long endless = -1; // bytes of the endless reply sent
        std::string lastRequest;
    };
    Stats GetStats() const;

    // An address where nothing listens: a port of 127.0.0.1 that was free a moment ago.
    static std::string UnusedAddress();

private:
    std::string Control(const std::string& line) const;

    int m_port = 0;
};
