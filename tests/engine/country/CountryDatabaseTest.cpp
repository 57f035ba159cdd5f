/*
 * Exercises CCountryDatabase, which reads a binary ranges file and a tab-separated names file and
 * answers, for a network-order address, the code or name of the longest matching prefix. GeoFile
 * assembles the ranges bytes (byte 1 the bucket bits, then records of a two-byte code, a four-byte
 * count and five-byte entries of network and length), TempFolder puts them on disk, and the
 * fixture loads them and turns a lookup into a code or an empty string. Fixed cases pin prefix
 * matching, name parsing and damaged files; a seeded random run compares every answer with the
 * brute-force Oracle.
 */
#include "CountryDatabase.h"

#include "IpAddress.h"
#include "TarnException.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <random>

namespace
{
// An address in host order, first octet most significant, as the country files hold it.
uint32_t HostOrder(const char* dotted)
{
    unsigned a, b, c, d;
    std::sscanf(dotted, "%u.%u.%u.%u", &a, &b, &c, &d);
    return a << 24 | b << 16 | c << 8 | d;
}

// An address in network byte order, as the lookup takes it.
uint32_t Net(const char* dotted)
{
    wchar_t wide[32] = {};
    // At most 31 characters are converted, so the last element stays zero and the string stays
    // terminated.
    std::mbstowcs(wide, dotted, 31);
    return CIpAddress(wide).GetValue();
}

uint32_t NetFromHost(uint32_t v)
{
    // Reverses the byte order; on a little-endian host this turns a host-order value into the
    // network order that Lookup takes.
    return __builtin_bswap32(v);
}

void PutUint32(std::vector<uint8_t>& out, uint32_t value)
{
    // Least significant byte first, so counts and networks sit in the file little-endian.
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

struct Entry
{
    const char* network;
    int length;
};

// Builds "GeoBase.dat" contents: byte 0 unused, byte 1 the bucket bits, then records.
class GeoFile
{
public:
    // Bits go through uint8_t, so out-of-range values such as 255 can be written for the refusal
    // tests.
    explicit GeoFile(int bits = 16) : m_bytes{0, uint8_t(bits)} {}

    GeoFile& Record(const char* code, std::initializer_list<Entry> entries)
    {
        Header(code, int32_t(entries.size()));
        for (const Entry& e : entries)
            Add(HostOrder(e.network), e.length);
        return *this;
    }
    // Writes the count as raw bytes, so negative or oversized counts can be built; the second code
    // byte is read only when the first is not zero, so "" writes two zeros and "D" writes 'D'
    // followed by a zero.
    GeoFile& Header(const char* code, int32_t count)
    {
        m_bytes.push_back(uint8_t(code[0]));
        m_bytes.push_back(uint8_t(code[0] ? code[1] : 0));
        PutUint32(m_bytes, uint32_t(count));
        return *this;
    }
    // One entry is five bytes: the network, then its prefix length in a single byte.
    GeoFile& Add(uint32_t network, int length)
    {
        PutUint32(m_bytes, network);
        m_bytes.push_back(uint8_t(length));
        return *this;
    }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// A folder of its own under the temporary folder, removed with everything in it.
class TempFolder
{
public:
    TempFolder()
    {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // The process id in the name keeps concurrent test runs out of each other's folders.
        m_path = std::string(temp) + "tollgate-country-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(m_path.c_str(), nullptr);
    }
    ~TempFolder()
    {
        // Only files made through Write are deleted before the folder is removed.
        for (const std::string& file : m_files)
            DeleteFileA(file.c_str());
        RemoveDirectoryA(m_path.c_str());
    }
    std::string Write(const char* name, const void* data, size_t size)
    {
        const std::string path = m_path + "\\" + name;
        FILE* file = std::fopen(path.c_str(), "wb");
        // A zero size skips fwrite, leaving an empty file even when data points at a single byte.
        if (size)
            std::fwrite(data, 1, size, file);
        std::fclose(file);
        m_files.push_back(path);
        return path;
    }
    std::string Write(const char* name, const std::vector<uint8_t>& bytes)
    {
        return Write(name, bytes.data(), bytes.size());
    }
    std::string Write(const char* name, const std::string& text)
    {
        return Write(name, text.data(), text.size());
    }
    // A path inside the folder that Write is never called with.
    std::string Missing() const { return m_path + "\\absent.dat"; }

private:
    std::string m_path;
    std::vector<std::string> m_files;
};

// Each test gets a fresh folder and database; Code passes true to Lookup for the code rather than
// the name, and maps "no answer" to "", so "" means no country.
class CountryDatabase : public ::testing::Test
{
protected:
    void LoadRanges(const GeoFile& file)
    {
        db.LoadRanges(folder.Write("GeoBase.dat", file.Bytes()));
    }
    void LoadNames(const std::string& text) { db.LoadNames(folder.Write("Countries.dat", text)); }
    std::string Code(const char* dotted) const { return db.Lookup(Net(dotted), true).value_or(""); }

    TempFolder folder;
    CCountryDatabase db;
};

TEST_F(CountryDatabase, SplitsAPrefixShorterThanTheBucketBitsIntoOnePerBucket)
{
    LoadRanges(GeoFile(16).Record("US", {{"10.0.0.0", 8}}));
    EXPECT_EQ(Code("10.200.3.4"), "US");
    // A /8 under 16 bucket bits spans 256 buckets, one per second octet, so each of them is
    // probed.
    for (int second = 0; second < 256; ++second)
    {
        const std::string address = "10." + std::to_string(second) + ".7.7";
        SCOPED_TRACE(address);
        EXPECT_EQ(Code(address.c_str()), "US");
    }
    EXPECT_EQ(Code("9.255.255.255"), "");
    EXPECT_EQ(Code("11.0.0.0"), "");
}

TEST_F(CountryDatabase, FindsTheLongestPrefixWhateverTheOrderOfInsertion)
{
    const GeoFile files[] = {
        GeoFile().Record("AA", {{"10.1.0.0", 16}}).Record("BB", {{"10.1.128.0", 17}}),
        GeoFile().Record("BB", {{"10.1.128.0", 17}}).Record("AA", {{"10.1.0.0", 16}}),
    };
    for (const GeoFile& file : files)
    {
        SCOPED_TRACE(&file == &files[0] ? "shorter first" : "longer first");
        LoadRanges(file);
        EXPECT_EQ(Code("10.1.200.1"), "BB");
        EXPECT_EQ(Code("10.1.5.1"), "AA");
    }
}

TEST_F(CountryDatabase, AddressBetweenTwoPrefixesThatShareANodeHasNoCountry)
{
    LoadRanges(GeoFile().Record("AA", {{"10.1.0.0", 24}}).Record("BB", {{"10.1.2.0", 24}}));
    EXPECT_EQ(Code("10.1.1.1"), "");
    EXPECT_EQ(Code("10.1.0.9"), "AA");
    EXPECT_EQ(Code("10.1.2.9"), "BB");
}

TEST_F(CountryDatabase, PrefixStoredOnTheSharedNodeGivesItsCountry)
{
    LoadRanges(GeoFile()
                   .Record("AA", {{"10.1.0.0", 24}})
                   .Record("BB", {{"10.1.2.0", 24}})
                   .Record("CC", {{"10.1.0.0", 22}}));
    EXPECT_EQ(Code("10.1.1.1"), "CC");
    EXPECT_EQ(Code("10.1.3.1"), "CC");
    EXPECT_EQ(Code("10.1.0.9"), "AA");
    EXPECT_EQ(Code("10.1.2.9"), "BB");
    EXPECT_EQ(Code("10.1.4.1"), "");
}

TEST_F(CountryDatabase, LaterRecordOfTheSamePrefixReplacesTheCode)
{
    LoadRanges(GeoFile().Record("AA", {{"10.1.0.0", 16}}).Record("BB", {{"10.1.0.0", 16}}));
    EXPECT_EQ(Code("10.1.0.1"), "BB");
}

TEST_F(CountryDatabase, AnswersTheSameForEveryBucketSize)
{
    for (int bits : {1, 8, 12, 16})
    {
        SCOPED_TRACE("bucket bits " + std::to_string(bits));
        LoadRanges(GeoFile(bits)
                       .Record("AA", {{"0.0.0.0", 1}})
                       .Record("BB", {{"10.1.0.0", 16}, {"200.0.0.0", 5}})
                       .Record("CC", {{"10.1.2.3", 32}}));
        EXPECT_EQ(Code("10.9.9.9"), "AA");
        EXPECT_EQ(Code("10.1.9.9"), "BB");
        EXPECT_EQ(Code("10.1.2.3"), "CC");
        // Misses the /32 by one, so it falls back to the /16.
        EXPECT_EQ(Code("10.1.2.4"), "BB");
        EXPECT_EQ(Code("207.255.255.255"), "BB");
        EXPECT_EQ(Code("208.0.0.0"), "");
        EXPECT_EQ(Code("255.255.255.255"), "");
    }
}

TEST_F(CountryDatabase, AddressInAnEmptyBucketOrBeforeLoadingHasNoCountry)
{
    // Before any load Lookup gives an empty optional rather than an empty string.
    EXPECT_FALSE(db.Lookup(Net("10.1.0.1"), true));
    LoadRanges(GeoFile().Record("AA", {{"10.1.0.0", 16}}));
    EXPECT_EQ(Code("10.2.0.1"), "");
}

TEST_F(CountryDatabase, NameLookupNeedsANameForTheCode)
{
    LoadRanges(GeoFile().Record("US", {{"10.1.0.0", 16}}).Record("ZZ", {{"10.2.0.0", 16}}));
    LoadNames("US\tUnited States\n");
    EXPECT_EQ(db.Lookup(Net("10.1.0.1"), false), "United States");
    // A code lookup needs no name; only the name lookup fails for ZZ.
    EXPECT_EQ(db.Lookup(Net("10.2.0.1"), true), "ZZ");
    EXPECT_FALSE(db.Lookup(Net("10.2.0.1"), false));
    EXPECT_FALSE(db.GetCountryName("ZZ"));
}

TEST_F(CountryDatabase, ReadsNamesLineByLine)
{
    // Longer than 1023 characters, with what looks like a line of its own after that many.
    const std::string longName = std::string(1020, 'a') + "QQ";
    // "LL\t" plus 1020 letters puts "QQ" at characters 1023 and 1024, exactly where a
    // 1023-character read would break the line.
    const std::string longLine = "LL\t" + longName + "\tBogus\n";
    LoadNames("US\tUnited States\n"
              "\t\tDE\tGermany\r\n"
              "XX\n"
              "YY\t\tTwo Tabs\n"
              "ZZ\tName\tExtra\n"
              "\n"
              "\t\n"
              "FR\tFrance\n"
              "FR\tFrench Republic\n" +
              longLine + "GB\tUnited Kingdom\n");
    const struct
    {
        std::string code;
        std::optional<std::string> name;
    } cases[] = {
        {"US", "United States"},
        {"DE", "Germany"},
        {"XX", ""},
        {"YY", "Two Tabs"},
        {"ZZ", "Name"},
        {"FR", "French Republic"},
        {"", std::nullopt},
        // A long line is one line: its rest is not taken as a code.
        {"LL", longName},
        {"QQ", std::nullopt},
        {"GB", "United Kingdom"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.code.substr(0, 8));
        EXPECT_EQ(db.GetCountryName(c.code), c.name);
    }
}

TEST_F(CountryDatabase, MissingFilesThrowWithoutDisplay)
{
    LoadRanges(GeoFile().Record("AA", {{"10.1.0.0", 16}}));
    for (bool ranges : {true, false})
    {
        SCOPED_TRACE(ranges ? "ranges" : "names");
        try
        {
            if (ranges)
                db.LoadRanges(folder.Missing());
            else
                db.LoadNames(folder.Missing());
            ADD_FAILURE() << "no exception";
        }
        catch (const CTarnException& e)
        {
            // Both loaders fail with the same message and code 0, marked not to be shown.
            EXPECT_EQ(e.GetMessage(), L"Can't open country database");
            EXPECT_EQ(e.GetCode(), 0);
            EXPECT_FALSE(e.ShouldDisplay());
        }
    }
    // The failed LoadRanges left no ranges behind, so the earlier /16 no longer answers.
    EXPECT_EQ(Code("10.1.0.1"), "");
}

TEST_F(CountryDatabase, FileCutShortKeepsEveryWholeEntryBeforeTheCut)
{
    const GeoFile file = GeoFile()
                             .Record("AA", {{"10.1.0.0", 16}, {"10.2.0.0", 16}})
                             .Record("BB", {{"10.3.0.0", 16}});
    const std::vector<uint8_t>& bytes = file.Bytes();
    // Whole entries end at these sizes: header 2, record 6, entries of 5.
    const size_t endOfFirst = 2 + 6 + 5, endOfSecond = endOfFirst + 5,
                 endOfThird = endOfSecond + 6 + 5;
    // Every length from empty to whole is tried; a partial entry at the cut must add nothing.
    for (size_t size = 0; size <= bytes.size(); ++size)
    {
        SCOPED_TRACE("size " + std::to_string(size));
        db.LoadRanges(folder.Write("cut.dat", bytes.data(), size));
        EXPECT_EQ(Code("10.1.0.1"), size >= endOfFirst ? "AA" : "");
        EXPECT_EQ(Code("10.2.0.1"), size >= endOfSecond ? "AA" : "");
        EXPECT_EQ(Code("10.3.0.1"), size >= endOfThird ? "BB" : "");
    }
}

TEST_F(CountryDatabase, AddressBitsBelowThePrefixLengthAreIgnored)
{
    LoadRanges(GeoFile()
                   .Record("AA", {{"255.255.255.255", 8}})
                   .Record("BB", {{"10.1.255.255", 8}})
                   .Record("CC", {{"192.168.77.1", 16}}));
    EXPECT_EQ(Code("255.0.0.1"), "AA");
    EXPECT_EQ(Code("255.200.1.1"), "AA");
    EXPECT_EQ(Code("10.0.0.1"), "BB");
    EXPECT_EQ(Code("10.255.0.1"), "BB");
    EXPECT_EQ(Code("11.0.0.1"), "");
    EXPECT_EQ(Code("192.168.0.1"), "CC");
}

TEST_F(CountryDatabase, SkipsEntriesLongerThan32BitsAndKeepsTheRest)
{
    // The valid /16 between two over-long entries still loads, so reading keeps stepping past
    // skipped entries.
    LoadRanges(GeoFile().Record("AA", {{"10.0.0.0", 33}, {"10.1.0.0", 16}, {"10.2.0.0", 255}}));
    EXPECT_EQ(Code("10.0.0.0"), "");
    EXPECT_EQ(Code("10.1.0.1"), "AA");
    EXPECT_EQ(Code("10.2.0.0"), "");
}

TEST_F(CountryDatabase, RefusesBucketBitsOutsideOneToSixteen)
{
    for (int bits : {0, 17, 32, 255})
    {
        SCOPED_TRACE("bucket bits " + std::to_string(bits));
        LoadRanges(GeoFile().Record("AA", {{"10.1.0.0", 16}}));
        EXPECT_THROW(LoadRanges(GeoFile(bits).Record("BB", {{"10.1.0.0", 16}})), CTarnException);
        // A refused file also drops what the previous load had.
        EXPECT_EQ(Code("10.1.0.1"), "");
    }
}

TEST_F(CountryDatabase, CountsAreTrustedOnlyAsFarAsTheFileGoes)
{
    GeoFile file;
    // A negative count reads no entries, and the next record starts straight after the header.
    file.Header("AA", -5).Header("BB", 0).Record("CC", {{"10.3.0.0", 16}});
    // DD claims far more entries than the file holds; its one real entry is kept when the file
    // ends.
    file.Header("DD", 0x7FFFFFFF).Add(HostOrder("10.4.0.0"), 16);
    LoadRanges(file);
    EXPECT_EQ(Code("10.3.0.1"), "CC");
    EXPECT_EQ(Code("10.4.0.1"), "DD");
}

TEST_F(CountryDatabase, EmptyOrOneByteFileLoadsNothing)
{
    // Neither size reaches the bucket bits byte; the load must neither throw nor find anything.
    for (size_t size : {0, 1})
    {
        SCOPED_TRACE("size " + std::to_string(size));
        const uint8_t byte = 7;
        db.LoadRanges(folder.Write("tiny.dat", &byte, size));
        EXPECT_EQ(Code("10.1.0.1"), "");
    }
}

// What the loader must answer for a file, worked out the slow way: every entry masked to its
// prefix, stored at no less than the bucket bits, the last entry of a stored prefix deciding its
// code, and the longest stored prefix with a code winning.
class Oracle
{
public:
    explicit Oracle(const std::vector<uint8_t>& data)
    {
        // A file shorter than two bytes counts as valid with no entries, matching the database's
        // empty-file behaviour.
        m_bits = data.size() >= 2 ? data[1] : 16;
        if (!Valid())
            return;
        size_t pos = 2;
        // A record needs its full six-byte header and each entry its full five bytes, so a cut
        // anywhere drops only what is incomplete.
        while (pos + 6 <= data.size())
        {
            const char* raw = reinterpret_cast<const char*>(&data[pos]);
            // strnlen stops at the first zero within two bytes, giving codes of two, one or no
            // characters.
            const std::string code(raw, strnlen(raw, 2));
            int32_t count;
            // Read in the machine's byte order, which the least-significant-first layout matches
            // on a little-endian host.
            std::memcpy(&count, &data[pos + 2], 4);
            pos += 6;
            for (int32_t i = 0; i < count && pos + 5 <= data.size(); ++i, pos += 5)
            {
                uint32_t network;
                std::memcpy(&network, &data[pos], 4);
                const int length = data[pos + 4];
                // Lengths above 32 are skipped, but pos still advances past them.
                if (length <= 32)
                    m_entries.push_back(
                        {network & Mask(length), length, std::max(length, m_bits), code});
            }
        }
    }

    bool Valid() const { return m_bits >= 1 && m_bits <= 16; }

    std::string Lookup(uint32_t v) const
    {
        // At each depth from 32 down to the bucket bits the last matching entry in file order
        // decides; if its code is empty, the search moves on to shorter depths instead of
        // answering "".
        for (int stored = 32; stored >= m_bits; --stored)
        {
            const Stored* last = nullptr;
            for (const Stored& e : m_entries)
                if (e.stored == stored && ((v ^ e.network) & Mask(e.length)) == 0)
                    last = &e;
            if (last && !last->code.empty())
                return last->code;
        }
        return "";
    }

    std::vector<uint32_t> Networks() const
    {
        std::vector<uint32_t> networks;
        // The masked networks serve as probe points that sit exactly on each prefix.
        for (const Stored& e : m_entries)
            networks.push_back(e.network);
        return networks;
    }

private:
    struct Stored
    {
        uint32_t network;
        int length;
        int stored;
        std::string code;
    };
    // Length 0 is handled apart because shifting a 32-bit value by 32 is undefined.
    static uint32_t Mask(int length) { return length == 0 ? 0 : 0xFFFFFFFFu << (32 - length); }

    int m_bits;
    std::vector<Stored> m_entries;
};

// Files made to look plausible: bucket bits that are mostly valid, overlapping prefixes of every
// length, codes that repeat, and counts that lie.
std::vector<uint8_t> PlausibleFile(std::mt19937& rng)
{
    auto pick = [&rng](int low, int high)
    { return std::uniform_int_distribution<int>(low, high)(rng); };
    const char* codes[] = {"AA", "BB", "CC", "D", "", "\xff\xfe"};
    const uint32_t bases[] = {0x0A000000, 0x0A010000, 0xC0A80000, 0xFFFFFFFF, 0};

    // About one file in 21 gets any byte as bucket bits, often an invalid one; the rest get 1 to
    // 16.
    const int bits = pick(0, 20) == 0 ? pick(0, 255) : pick(1, 16);
    GeoFile file(bits);
    for (int records = pick(0, 6); records > 0; --records)
    {
        const int entries = pick(0, 8);
        int32_t count = entries;
        // Three rolls in ten make the count lie: negative, the largest int32, or a few more than
        // are written.
        switch (pick(0, 9))
        {
        case 0:
            count = -pick(1, 100000);
            break;
        case 1:
            count = 0x7FFFFFFF;
            break;
        case 2:
            count = entries + pick(1, 3);
            break;
        default:
            break;
        }
        file.Header(codes[pick(0, 5)], count);
        for (int i = 0; i < entries; ++i)
        {
            // Shifting the random value right by 0 to 31 bits varies fewer or more low bits around
            // each base, so prefixes overlap.
            const uint32_t network = bases[pick(0, 4)] ^ (uint32_t(rng()) >> pick(0, 32 - 1));
            const int roll = pick(0, 9);
            // One entry in ten is shorter than 16 and one is over 32; the rest are 16 to 32.
            const int length = roll == 0 ? pick(0, 15) : roll == 1 ? pick(33, 255) : pick(16, 32);
            file.Add(network, length);
        }
    }
    return file.Bytes();
}

void Mutate(std::vector<uint8_t>& bytes, std::mt19937& rng)
{
    auto pick = [&rng](size_t high) { return std::uniform_int_distribution<size_t>(0, high)(rng); };
    // Each file gets one to four edits: flip a bit, overwrite a byte, cut to a random length, or
    // copy a slice of up to 12 bytes to a random place.
    for (int changes = int(pick(3)) + 1; changes > 0; --changes)
    {
        switch (pick(3))
        {
        case 0:
            if (!bytes.empty())
                bytes[pick(bytes.size() - 1)] ^= uint8_t(1 << pick(7));
            break;
        case 1:
            if (!bytes.empty())
                bytes[pick(bytes.size() - 1)] = uint8_t(rng());
            break;
        case 2:
            bytes.resize(pick(bytes.size()));
            break;
        default:
            if (!bytes.empty())
            {
                const size_t from = pick(bytes.size() - 1);
                // The slice length is capped by the bytes left after from, so the copy stays
                // inside the vector; it may be zero.
                const size_t length = pick(std::min<size_t>(12, bytes.size() - from));
                const std::vector<uint8_t> slice(bytes.begin() + from,
                                                 bytes.begin() + from + length);
                bytes.insert(bytes.begin() + pick(bytes.size()), slice.begin(), slice.end());
            }
            break;
        }
    }
}

TEST_F(CountryDatabase, RandomAndMutatedFilesLoadWhatIsValidOrNothing)
{
    // A fixed seed makes a failing round repeat on every run.
    std::mt19937 rng(1109);
    for (int round = 0; round < 3000; ++round)
    {
        std::vector<uint8_t> bytes;
        // Rounds rotate between random bytes, generated files and generated files with edits; half
        // the random ones get valid bucket bits so they get past the bits check.
        switch (round % 3)
        {
        case 0:
            bytes.resize(std::uniform_int_distribution<size_t>(0, 200)(rng));
            for (uint8_t& b : bytes)
                b = uint8_t(rng());
            if (bytes.size() >= 2 && rng() % 2)
                bytes[1] = uint8_t(1 + rng() % 16);
            break;
        case 1:
            bytes = PlausibleFile(rng);
            break;
        default:
            bytes = PlausibleFile(rng);
            Mutate(bytes, rng);
            break;
        }
        SCOPED_TRACE("round " + std::to_string(round));
        const Oracle oracle(bytes);
        const std::string path = folder.Write("fuzz.dat", bytes);
        if (!oracle.Valid())
        {
            EXPECT_THROW(db.LoadRanges(path), CTarnException);
            // A rejected file must leave nothing behind, so any address finds no country.
            EXPECT_FALSE(db.Lookup(rng(), true));
            continue;
        }
        ASSERT_NO_THROW(db.LoadRanges(path));

        std::vector<uint32_t> probes = oracle.Networks();
        for (size_t i = 0, n = probes.size(); i < n; ++i)
            probes.push_back(probes[i] | (uint32_t(rng()) >> (rng() % 32)));
        for (int i = 0; i < 8; ++i)
            probes.push_back(rng());
        for (uint32_t v : probes)
        {
            const std::string expected = oracle.Lookup(v);
            const std::string actual = db.Lookup(NetFromHost(v), true).value_or("");
            if (expected != actual)
            {
                ADD_FAILURE() << "address " << std::hex << v << ": expected \"" << expected
                              << "\", got \"" << actual << "\"";
                // The first mismatch ends the round, and HasFailure then ends the test, so one
                // fault yields a single message.
                break;
            }
        }
        if (HasFailure())
            break;
    }
}

// The files that the build converts from the GeoLite country database and puts beside the program.
TEST(ShippedCountryFiles, KnowWellKnownPublicAddresses)
{
    const std::string folder = TOLLGATE_PROGRAM_DIR "/";
    CCountryDatabase db;
    ASSERT_NO_THROW(db.LoadRanges(folder + "GeoBase.dat"));
    ASSERT_NO_THROW(db.LoadNames(folder + "Countries.dat"));

    const struct
    {
        const char* address;
        const char* code;
        const char* name;
    } cases[] = {
        {"8.8.8.8", "US", "United States"},      // public DNS resolver
        {"193.0.6.139", "NL", "Netherlands"},    // European regional registry
        {"202.12.27.33", "JP", "Japan"},         // root name server operated in Japan
        {"200.160.0.8", "BR", "Brazil"},         // Brazil's network information centre
        {"130.149.7.201", "DE", "Germany"},      // university network in Berlin
        {"129.132.19.216", "CH", "Switzerland"}, // university network in Zurich
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(db.Lookup(Net(c.address), true), c.code);
        EXPECT_EQ(db.Lookup(Net(c.address), false), c.name);
    }
    // Private and loopback addresses have no country in the shipped ranges.
    for (const char* address : {"10.0.0.1", "127.0.0.1", "192.168.1.1"})
    {
        SCOPED_TRACE(address);
        EXPECT_FALSE(db.Lookup(Net(address), true));
    }
}
} // namespace
