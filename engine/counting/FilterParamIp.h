// One IP rule of a filter: an address, a range or a subnet that includes or excludes remote
// addresses.
#pragma once

#include <cstdint>

class IFilterParamIp
{
public:
    enum Type
    {
        kAddress = 0, // "IP address": the first value
        kRange = 1,   // "IP range": first to second value, both included
        kSubnet = 2,  // "Subnet": first value masked by the second
    };
    enum Action
    {
        kExclude = 0,
        kInclude = 1, // so is every other value
    };

    virtual void SetType(int type) = 0;
    virtual int GetType() const = 0;
    virtual void SetIp1(uint32_t address) = 0; // network byte order
    virtual uint32_t GetIp1() const = 0;
    virtual void SetIp2(uint32_t address) = 0; // network byte order; 0 for an address rule
    virtual uint32_t GetIp2() const = 0;
    virtual void SetAction(int action) = 0;
    virtual int GetAction() const = 0;
    // Whether the rule covers address (network byte order); a rule of unknown type covers all.
    virtual bool Match(uint32_t address) const = 0;

    virtual ~IFilterParamIp() = default;
};

class CFilterParamIp final : public IFilterParamIp
{
public:
    void SetType(int type) override { m_type = type; }
    int GetType() const override { return m_type; }
    void SetIp1(uint32_t address) override { m_ip1 = address; }
    uint32_t GetIp1() const override { return m_ip1; }
    void SetIp2(uint32_t address) override { m_ip2 = address; }
    uint32_t GetIp2() const override { return m_ip2; }
    void SetAction(int action) override { m_action = action; }
    int GetAction() const override { return m_action; }
    bool Match(uint32_t address) const override;

private:
    int m_type = -1;
    uint32_t m_ip1 = 0;
    uint32_t m_ip2 = 0;
    int m_action = kExclude;
};
