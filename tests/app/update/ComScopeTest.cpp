// The COM scope types the update check reads its reply with: initialisation, interface pointers
// and strings, each released exactly once.
#include "ComScope.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Counts its references; says when the last one went.
class CountedObject : public IUnknown
{
public:
    ULONG references = 1;
    bool released = false;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        if (--references == 0)
            released = true;
        return references;
    }
};
} // namespace

TEST(ComScope, InitialisationIsUndoneOnlyWhenItSucceeded)
{
    std::thread thread(
        []
        {
            {
                fw::ComInit outer;
                EXPECT_TRUE(outer.Succeeded());
                // A second one on the thread is counted too (S_FALSE) and undone as well.
                fw::ComInit inner;
                EXPECT_TRUE(inner.Succeeded());
                fw::ComInit moved(std::move(inner));
                EXPECT_FALSE(inner.Succeeded());
                EXPECT_TRUE(moved.Succeeded());
                // Another model on an initialised thread fails and must not be undone.
                fw::ComInit other(COINIT_MULTITHREADED);
                EXPECT_FALSE(other.Succeeded());
            }
            // Everything was undone: the thread may choose the other model now.
            fw::ComInit again(COINIT_MULTITHREADED);
            EXPECT_TRUE(again.Succeeded());
        });
    thread.join();
}

TEST(ComScope, AnInterfacePointerReleasesWhatItHoldsOnce)
{
    CountedObject first;
    CountedObject second;
    {
        fw::ComPtr<IUnknown> pointer;
        *pointer.Receive() = &first;
        fw::ComPtr<IUnknown> moved(std::move(pointer));
        EXPECT_FALSE(pointer);
        EXPECT_EQ(moved.Get(), &first);
        *moved.Receive() = &second; // the first goes when the slot is handed out again
        EXPECT_TRUE(first.released);
        EXPECT_FALSE(second.released);
    }
    EXPECT_TRUE(second.released);
    EXPECT_EQ(second.references, 0u);
}

TEST(ComScope, AStringKeepsItsLengthAndIsFreedWithItsOwner)
{
    const wchar_t text[] = L"a\0b";
    fw::Bstr value(std::wstring_view(text, 3));
    EXPECT_EQ(value.View(), std::wstring_view(text, 3));
    fw::Bstr moved(std::move(value));
    EXPECT_EQ(value.Get(), nullptr);
    EXPECT_EQ(value.View(), L"");
    EXPECT_EQ(SysStringLen(moved.Get()), 3u);
    *moved.Receive() = SysAllocString(L"new");
    EXPECT_EQ(moved.View(), L"new");
}
