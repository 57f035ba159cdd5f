// COM for one scope of the calling thread, an owned interface pointer and an owned BSTR; the
// update check reads its reply with the system's XML object through them.
#pragma once

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <string_view>

namespace fw
{
class ComInit
{
public:
    explicit ComInit(DWORD model = COINIT_APARTMENTTHREADED)
        : m_bInitialised(SUCCEEDED(CoInitializeEx(nullptr, model)))
    {
    }
    // CoUninitialize only after a successful CoInitializeEx (S_FALSE counts: it was counted).
    ~ComInit()
    {
        if (m_bInitialised)
            CoUninitialize();
    }

    ComInit(ComInit&& other) noexcept : m_bInitialised(other.m_bInitialised)
    {
        other.m_bInitialised = false;
    }
    ComInit& operator=(ComInit&&) = delete;
    ComInit(const ComInit&) = delete;
    ComInit& operator=(const ComInit&) = delete;

    bool Succeeded() const { return m_bInitialised; }

private:
    bool m_bInitialised;
};

template <typename Interface> class ComPtr
{
public:
    ComPtr() = default;
    ~ComPtr() { Reset(); }

    ComPtr(ComPtr&& other) noexcept : m_pInterface(other.m_pInterface)
    {
        other.m_pInterface = nullptr;
    }
    ComPtr& operator=(ComPtr&& other) noexcept
    {
        if (this != &other)
        {
            Reset();
            m_pInterface = other.m_pInterface;
            other.m_pInterface = nullptr;
        }
        return *this;
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;

    // Releases what is held and hands out the slot for a call that returns a new reference.
    Interface** Receive()
    {
        Reset();
        return &m_pInterface;
    }
    void Reset()
    {
        if (m_pInterface)
            m_pInterface->Release();
        m_pInterface = nullptr;
    }

    Interface* Get() const { return m_pInterface; }
    Interface* operator->() const { return m_pInterface; }
    explicit operator bool() const { return m_pInterface != nullptr; }

private:
    Interface* m_pInterface = nullptr;
};

class Bstr
{
public:
    Bstr() = default;
    explicit Bstr(std::wstring_view text)
        : m_bstr(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())))
    {
    }
    ~Bstr() { SysFreeString(m_bstr); }

    Bstr(Bstr&& other) noexcept : m_bstr(other.m_bstr) { other.m_bstr = nullptr; }
    Bstr& operator=(Bstr&& other) noexcept
    {
        if (this != &other)
        {
            SysFreeString(m_bstr);
            m_bstr = other.m_bstr;
            other.m_bstr = nullptr;
        }
        return *this;
    }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;

    // Frees what is held and hands out the slot for a call that returns a new string.
    BSTR* Receive()
    {
        SysFreeString(m_bstr);
        m_bstr = nullptr;
        return &m_bstr;
    }

    BSTR Get() const { return m_bstr; }
    // The text, which may hold NULs; empty for a null string.
    std::wstring_view View() const { return {m_bstr ? m_bstr : L"", SysStringLen(m_bstr)}; }

private:
    BSTR m_bstr = nullptr;
};
} // namespace fw
