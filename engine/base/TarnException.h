// The one error object that the engine, storage and the application throw and report.
#pragma once

// <windows.h> maps GetMessage to GetMessageW; including it here keeps that mapping the same in
// every file that sees CTarnException::GetMessage.
#include <windows.h>

#include <string>

class CTarnException
{
public:
    // message: narrow text in the thread's ANSI code page, possibly empty.
    // code: a system error code, a capture-library or SQLite result code, or 0.
    // display: whether the user is to be shown this error.
    CTarnException(std::string message, int code, bool display);

    // The message as wide text; empty when it is empty or cannot be converted.
    virtual std::wstring GetMessage() const;
    virtual int GetCode() const;
    virtual bool ShouldDisplay() const;

private:
    std::string m_message;
    int m_code;
    bool m_display;
};
