// One port rule of a filter: a single port or a range that includes or excludes remote ports.
#pragma once

#include <cstdint>

class IFilterParamPort
{
public:
    enum Type
    {
        kSingle = 0, // "Single": the first port
        kRange = 1,  // "Range": first to second port, both included
    };

    // Ports are 16-bit values in network byte order, zero-extended, as the database keeps them.
    virtual void SetType(int type) = 0;
    virtual int GetType() const = 0;
    virtual void SetPort1(int port) = 0;
    virtual int GetPort1() const = 0;
    virtual void SetPort2(int port) = 0;
    virtual int GetPort2() const = 0;
    virtual void SetAction(int action) = 0; // 0 exclude, anything else include
    virtual int GetAction() const = 0;
    // Whether the rule covers port (network byte order); a rule of unknown type covers all.
    virtual bool Match(uint16_t port) const = 0;

    virtual ~IFilterParamPort() = default;
};

class CFilterParamPort final : public IFilterParamPort
{
public:
    void SetType(int type) override { m_type = type; }
    int GetType() const override { return m_type; }
    void SetPort1(int port) override { m_port1 = port; }
    int GetPort1() const override { return m_port1; }
    void SetPort2(int port) override { m_port2 = port; }
    int GetPort2() const override { return m_port2; }
    void SetAction(int action) override { m_action = action; }
    int GetAction() const override { return m_action; }
    bool Match(uint16_t port) const override;

private:
    int m_type = -1;
    int m_port1 = 0;
    int m_port2 = 0;
    int m_action = 0;
};
