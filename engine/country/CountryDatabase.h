// The country lookup: which country an IPv4 address belongs to, read from "GeoBase.dat" and
// "Countries.dat" beside the program; the captured-host list, its sorting and the reports use it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One node of a bucket's path-compressed binary trie. A node exists only where a stored prefix
// ends or where two stored prefixes part; a child's prefix always extends its parent's.
struct CountryNode
{
    CountryNode(uint32_t address, int length) : address(address), length(length) {}

    uint32_t address;                   // first octet most significant; no bits set below length
    int length;                         // prefix length in bits, 0 to 32
    std::unique_ptr<CountryNode> left;  // next bit 0
    std::unique_ptr<CountryNode> right; // next bit 1
    std::array<char, 4> code{};         // up to 3 characters; empty: the node carries no country
};

class CCountryDatabase
{
public:
    // Bucket bits when "GeoBase.dat" ends before naming them.
    static constexpr int kDefaultBucketBits = 16;
    static constexpr int kMaxBucketBits = 16;

    // The process-wide lookup, created on first use and destroyed at process exit.
    static CCountryDatabase& Instance();

    CCountryDatabase();
    ~CCountryDatabase();

    CCountryDatabase(const CCountryDatabase&) = delete;
    CCountryDatabase& operator=(const CCountryDatabase&) = delete;

    // Reads the binary prefix table, replacing whatever was loaded. A record or entry cut short by
    // the end of the file ends the reading; entries with a prefix length above 32 are skipped.
    // Throws CTarnException("Can't open country database", 0, false) when the file cannot be
    // opened or names bucket bits outside 1 to 16; nothing is loaded then.
    void LoadRanges(const std::string& path);

    // Reads the text table of code, tab, name lines of any length; a later line for a code
    // replaces its name.
    // Throws as LoadRanges when the file cannot be opened; names read before stay.
    void LoadNames(const std::string& path);

    // The country code (codeOnly) or name of an address in network byte order: the longest stored
    // prefix that contains it. Nothing when no ranges are loaded, no prefix contains the address,
    // or (for a name) the code has no name.
    std::optional<std::string> Lookup(uint32_t address, bool codeOnly) const;

    std::optional<std::string> GetCountryName(const std::string& code) const;

private:
    void AddRange(const char* code, uint32_t address, int length);
    CountryNode* Insert(std::unique_ptr<CountryNode>& root, uint32_t address, int length);

    int m_bucketBits = 1;
    int m_shift = 31;
    std::vector<std::unique_ptr<CountryNode>> m_buckets;
    std::map<std::string, std::string> m_names;
    bool m_loaded = false;
};
