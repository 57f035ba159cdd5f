// Loading the two country files into per-bucket tries, and the longest-prefix lookup.
#include "CountryDatabase.h"

#include "TarnException.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
const char kCannotOpen[] = "Can't open country database";

struct FileCloser
{
    void operator()(FILE* file) const { fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

File OpenFile(const std::string& path, const char* mode)
{
    File file(fopen(path.c_str(), mode));
    if (!file)
        throw CTarnException(kCannotOpen, 0, false);
    return file;
}

// The whole file; its size comes from reading, never from a count inside it.
std::vector<uint8_t> ReadAll(FILE* file)
{
    std::vector<uint8_t> data;
    uint8_t chunk[65536];
    size_t read;
    while ((read = fread(chunk, 1, sizeof chunk, file)) > 0)
        data.insert(data.end(), chunk, chunk + read);
    return data;
}

uint32_t ReadUint32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

uint32_t PrefixMask(int length)
{
    return length == 0 ? 0 : 0xFFFFFFFFu << (32 - length);
}

// Bit k of an address, counted from the most significant bit (bit 0); k is below 32.
bool Bit(uint32_t address, int k)
{
    return (address >> (31 - k)) & 1;
}

// The number of leading bits on which a and b agree, at most limit.
int CommonBits(uint32_t a, uint32_t b, int limit)
{
    const uint32_t differ = a ^ b;
    const int common = differ == 0 ? 32 : __builtin_clz(differ);
    return std::min(common, limit);
}

bool Contains(const CountryNode& node, uint32_t address)
{
    return ((address ^ node.address) & PrefixMask(node.length)) == 0;
}

// A node with n's prefix, code and children, leaving n without children.
std::unique_ptr<CountryNode> MoveOut(CountryNode& n)
{
    auto copy = std::make_unique<CountryNode>(n.address, n.length);
    copy->left = std::move(n.left);
    copy->right = std::move(n.right);
    copy->code = n.code;
    return copy;
}
} // namespace

CCountryDatabase& CCountryDatabase::Instance()
{
    static CCountryDatabase instance;
    return instance;
}

CCountryDatabase::CCountryDatabase() = default;
CCountryDatabase::~CCountryDatabase() = default;

void CCountryDatabase::LoadRanges(const std::string& path)
{
    m_loaded = false;
    m_buckets.clear();
    const std::vector<uint8_t> data = ReadAll(OpenFile(path, "rb").get());

    // Byte 0 is not used; byte 1 holds the bucket bits.
    size_t pos = 2;
    int bits = kDefaultBucketBits;
    if (data.size() >= 2)
        bits = data[1];
    if (bits < 1 || bits > kMaxBucketBits)
        throw CTarnException(kCannotOpen, 0, false);
    m_bucketBits = bits;
    m_shift = 32 - bits;
    m_buckets.resize(size_t(1) << bits);

    const size_t kRecordHeader = 6; // code, count
    const size_t kEntry = 5;        // address, length
    while (pos + kRecordHeader <= data.size())
    {
        const char code[3] = {char(data[pos]), char(data[pos + 1]), '\0'};
        const int32_t count = int32_t(ReadUint32(&data[pos + 2]));
        pos += kRecordHeader;
        for (int32_t i = 0; i < count; ++i)
        {
            if (pos + kEntry > data.size())
                break;
            const uint32_t address = ReadUint32(&data[pos]);
            const int length = data[pos + 4];
            pos += kEntry;
            if (length <= 32)
                AddRange(code, address, length);
        }
    }
    m_loaded = true;
}

void CCountryDatabase::AddRange(const char* code, uint32_t address, int length)
{
    // Bits below the prefix length would move the bucket index past the covered buckets.
    address &= PrefixMask(length);
    const int stored = std::max(length, m_bucketBits);
    const size_t covered = size_t(1) << (m_bucketBits - std::min(length, m_bucketBits));
    const size_t first = address >> m_shift;
    for (size_t i = 0; i < covered && first + i < m_buckets.size(); ++i)
    {
        CountryNode* node =
            Insert(m_buckets[first + i], address + (uint32_t(i) << m_shift), stored);
        node->code = {};
        std::strncpy(node->code.data(), code, node->code.size() - 1);
    }
}

CountryNode* CCountryDatabase::Insert(std::unique_ptr<CountryNode>& root, uint32_t a, int l)
{
    if (!root)
    {
        root = std::make_unique<CountryNode>(a, l);
        return root.get();
    }
    CountryNode* n = root.get();
    for (;;)
    {
        const uint32_t p = n->address;
        const int m = n->length;
        const int i = CommonBits(a, p, std::min(m, l));
        if (i == l && l < m)
        {
            // The new prefix contains n's: n becomes the new prefix, its old self the only child.
            auto old = MoveOut(*n);
            (Bit(p, l) ? n->right : n->left) = std::move(old);
            n->address = a;
            n->length = l;
            n->code = {};
            return n;
        }
        if (i < m)
        {
            // The prefixes part inside n's: n becomes the country-less node where they part.
            auto old = MoveOut(*n);
            auto fresh = std::make_unique<CountryNode>(a, l);
            CountryNode* result = fresh.get();
            const bool oldRight = Bit(p, i);
            n->right = oldRight ? std::move(old) : std::move(fresh);
            n->left = oldRight ? std::move(fresh) : std::move(old);
            n->address = p & PrefixMask(i);
            n->length = i;
            n->code = {};
            return result;
        }
        if (l == m)
            return n;
        std::unique_ptr<CountryNode>& child = Bit(a, m) ? n->right : n->left;
        if (!child)
        {
            child = std::make_unique<CountryNode>(a, l);
            return child.get();
        }
        n = child.get();
    }
}

void CCountryDatabase::LoadNames(const std::string& path)
{
    // Whole lines, however long: a line read in pieces of a fixed size would make the rest of a
    // long line a line of its own, and its text a country code. Text mode: CR LF reads as LF.
    const std::vector<uint8_t> data = ReadAll(OpenFile(path, "r").get());
    const char* const end = reinterpret_cast<const char*>(data.data()) + data.size();
    for (const char* start = reinterpret_cast<const char*>(data.data()); start < end;)
    {
        const char* lineEnd = std::find(start, end, '\n');
        // A NUL byte ends the line's text, as it ends a C string.
        const std::string line(start, lineEnd);
        start = lineEnd == end ? end : lineEnd + 1;

        const char* p = line.c_str();
        while (*p == '\t')
            ++p;
        // The code ends at the first tab, or at the line end of a line without one.
        const size_t codeLength = std::strcspn(p, "\t\r");
        if (codeLength == 0)
            continue;
        std::string code(p, codeLength);
        p += codeLength;
        p += std::strspn(p, "\t\r");
        std::string name(p, std::strcspn(p, "\t\r"));
        m_names.insert_or_assign(std::move(code), std::move(name));
    }
}

std::optional<std::string> CCountryDatabase::Lookup(uint32_t address, bool codeOnly) const
{
    if (!m_loaded || m_buckets.empty())
        return std::nullopt;
    const uint32_t v = __builtin_bswap32(address); // network byte order to first octet first
    const size_t bucket = v >> m_shift;
    if (bucket >= m_buckets.size())
        return std::nullopt;

    const CountryNode* found = nullptr;
    const CountryNode* node = m_buckets[bucket].get();
    while (node && Contains(*node, v))
    {
        if (node->code[0] != '\0')
            found = node;
        if (node->length >= 32)
            break;
        node = Bit(v, node->length) ? node->right.get() : node->left.get();
    }
    if (!found)
        return std::nullopt;
    const std::string code(found->code.data());
    if (codeOnly)
        return code;
    return GetCountryName(code);
}

std::optional<std::string> CCountryDatabase::GetCountryName(const std::string& code) const
{
    const auto it = m_names.find(code);
    if (it == m_names.end())
        return std::nullopt;
    return it->second;
}
