// Lists, components and run-time class names.
#include "vcl/rtl/SysExceptions.h"
#include "vcl/rtl/TCollection.h"
#include "vcl/rtl/TComponent.h"
#include "vcl/rtl/TList.h"
#include "vcl/rtl/TStringList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// Records what happens to components, in order.
std::vector<String> g_events;

// Test component that appends an entry to g_events when it is freed, when it hears that a
// component was removed, and when loading ends. Each test then compares the exact order of these
// entries.
class TRecordingComponent : public TComponent
{
    VCL_CLASS(TRecordingComponent, TComponent)

    TRecordingComponent(TComponent* prmOwner, const String& prmName) : TComponent(prmOwner)
    {
        SetName(prmName);
    }
    ~TRecordingComponent() override { g_events.push_back(L"free " + Name()); }

protected:
    void Notification(TComponent* prmComponent, TOperation prmOperation) override
    {
        // The base notification runs before the event is recorded.
        TComponent::Notification(prmComponent, prmOperation);
        if (prmOperation == opRemove)
        {
            g_events.push_back(Name() + L" hears " + prmComponent->Name());
        }
    }
    void Loaded() override { g_events.push_back(L"loaded " + Name()); }
};

// Adds a level to the class chain, so the class-name test can check the parent name and
// inheritance through an intermediate class.
class TSpecialComponent : public TRecordingComponent
{
    VCL_CLASS(TSpecialComponent, TRecordingComponent)
    using TRecordingComponent::TRecordingComponent;
};

TEST(TComponent, OwnerFreesInReverseCreationOrderAndIsTold)
{
    g_events.clear();
    // The owner has no owner of its own and is freed by hand at the end of the test.
    auto* owner = new TRecordingComponent(nullptr, L"Owner");
    new TRecordingComponent(owner, L"First");
    auto* second = new TRecordingComponent(owner, L"Second");
    new TRecordingComponent(owner, L"Third");
    ASSERT_EQ(owner->ComponentCount(), 3);
    EXPECT_EQ(owner->Components(1), second);
    // FindComponent matches "second" to "Second", so name lookup ignores letter case.
    EXPECT_EQ(owner->FindComponent(L"second"), second);

    delete second; // alone: it leaves its owner's list and the owner hears of it
    EXPECT_EQ(owner->ComponentCount(), 2);
    // The component's own destructor entry comes before the owner's removal notice.
    EXPECT_EQ(g_events, (std::vector<String>{L"free Second", L"Owner hears Second"}));

    g_events.clear();
    delete owner;
    // The owner's destructor runs first, then the owned components are freed in reverse creation
    // order. No "hears" entries appear for them.
    EXPECT_EQ(g_events, (std::vector<String>{L"free Owner", L"free Third", L"free First"}));
}

TEST(TComponent, NamesAreCheckedAndFreeNotificationReachesTheListener)
{
    g_events.clear();
    TRecordingComponent owner(nullptr, L"Owner");
    auto* a = new TRecordingComponent(&owner, L"Alpha");
    // Two names that differ only in case clash within one owner, and a name may not start with a
    // digit.
    EXPECT_THROW(new TRecordingComponent(&owner, L"ALPHA"), Exception);
    EXPECT_THROW(a->SetName(L"1abc"), Exception);
    EXPECT_EQ(owner.ComponentCount(), 1); // the refused one freed itself and left
    TRecordingComponent otherOwner(nullptr, L"Other");
    auto* namesake = new TRecordingComponent(&otherOwner, L"Alpha");
    // InsertComponent refuses a component whose name is already taken in the new owner.
    EXPECT_THROW(owner.InsertComponent(namesake), Exception);
    EXPECT_EQ(namesake->Owner(), &otherOwner); // a refused move leaves it where it was

    TRecordingComponent listener(nullptr, L"Listener");
    a->FreeNotification(&listener);
    g_events.clear();
    delete a;
    // A component registered through FreeNotification hears of the deletion before the owner does.
    EXPECT_EQ(g_events, (std::vector<String>{L"free Alpha", L"Listener hears Alpha", L"Owner hears Alpha"}));

    TRecordingComponent loading(nullptr, L"Loading");
    // IsLoading is true only between BeginLoading and EndLoading, and Loaded runs once, at
    // EndLoading.
    loading.BeginLoading();
    EXPECT_TRUE(loading.IsLoading());
    g_events.clear();
    loading.EndLoading();
    EXPECT_FALSE(loading.IsLoading());
    EXPECT_EQ(g_events, (std::vector<String>{L"loaded Loading"}));
}

TEST(ClassNames, ChainAndInheritance)
{
    TSpecialComponent special(nullptr, L"S");
    const TObject& object = special;
    EXPECT_EQ(object.ClassName(), L"TSpecialComponent");
    EXPECT_EQ(object.ClassParentName(), L"TRecordingComponent");
    EXPECT_TRUE(object.InheritsFrom(L"TComponent"));
    EXPECT_TRUE(object.InheritsFrom(TPersistent::StaticClassInfo()));
    EXPECT_FALSE(object.InheritsFrom(L"TStringList"));
    EXPECT_FALSE(object.InheritsFrom(L"tcomponent")); // exact names
    // Exceptions carry the same run-time class chain as components, and what() gives the message
    // as narrow text.
    const EOleException error(L"failed", static_cast<std::int32_t>(0x80004005), L"src", L"", 0);
    EXPECT_EQ(error.ClassName(), L"EOleException");
    EXPECT_TRUE(error.InheritsFrom(L"EOleError"));
    EXPECT_STREQ(error.what(), "failed");
}

TEST(TStringList, SortedListsFindAndRefuseWhatTheyMust)
{
    TStringList list;
    // On a sorted list, Add puts each text at its sorted place. Because case is ignored, "Apple"
    // and "apple" count as the same key.
    list.SetSorted(true);
    for (const wchar_t* text : {L"pear", L"Apple", L"banana", L"apple"})
    {
        list.Add(text);
    }
    // Case ignored by default; the second "apple" is a duplicate and ignored.
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list[0], L"Apple");
    EXPECT_EQ(list[2], L"pear");
    EXPECT_EQ(list.IndexOf(L"BANANA"), 1);
    int index = -1;
    // Find fails here but still sets index to the insertion place: "cherry" would go after
    // "banana", at 2.
    EXPECT_FALSE(list.Find(L"cherry", index));
    EXPECT_EQ(index, 2);
    // A sorted list refuses Insert at a chosen place.
    EXPECT_THROW(list.Insert(0, L"x"), EListError);
    list.SetDuplicates(dupError);
    // After dupError, adding a case variant of an existing text raises instead of being ignored.
    EXPECT_THROW(list.Add(L"PEAR"), EListError);
    try
    {
        (void)list[3];
        FAIL();
    }
    catch (const EListError& e)
    {
        // A read out of range raises with the bad index in the message.
        EXPECT_EQ(e.Message(), L"List index out of bounds (3)");
    }
}

TEST(TStringList, TextAndFilesInUtf8)
{
    TStringList list;
    // CR LF, a lone CR and a lone LF each end a line. The empty line between two LFs is kept,
    // which gives five lines.
    list.SetText(L"one\r\ntwo\rdrei ü\n\nlast");
    EXPECT_EQ(list.Count(), 5);
    EXPECT_EQ(list[2], L"drei ü");
    EXPECT_EQ(list[3], L"");
    // In the folder the test main gives this process: two test runs at once share the temporary folder.
    const std::filesystem::path file =
        std::filesystem::path(std::getenv("PLANDECK_HOME")) / "vcl-stringlist-test.txt";
    list.SaveToFile(Utf8ToString(file.string()));
    {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The file is saved as UTF-8 with an LF after every line, the last one included, and ü
        // takes two bytes.
        EXPECT_EQ(bytes, "one\ntwo\ndrei \xC3\xBC\n\nlast\n");
    }
    TStringList again;
    again.LoadFromFile(Utf8ToString(file.string()));
    EXPECT_EQ(again.Text(), list.Text());
    std::filesystem::remove(file);
    // Loading from a folder that does not exist raises EInOutError.
    EXPECT_THROW(again.LoadFromFile(L"/nonexistent/folder/file.txt"), EInOutError);
}

TEST(TList, IndexErrorsAndStableSort)
{
    int a = 2, b = 1, c = 2;
    TList list;
    list.Add(&a);
    list.Add(&b);
    list.Add(&c);
    // The comparator returns the difference, which is negative when x belongs first.
    list.Sort([](void* x, void* y) { return *static_cast<int*>(x) - *static_cast<int*>(y); });
    EXPECT_EQ(list[0], &b);
    EXPECT_EQ(list[1], &a); // equal items keep their order
    EXPECT_EQ(list[2], &c);
    // Remove returns the index the item had, and -1 once the item is gone.
    EXPECT_EQ(list.Remove(&a), 1);
    EXPECT_EQ(list.Remove(&a), -1);
    EXPECT_THROW(list.Delete(5), EListError);
    // The list now holds two items, so index 3 is past its end.
    EXPECT_THROW(list.Insert(3, &a), EListError);
}

class TNamedItem : public TCollectionItem
{
    VCL_CLASS(TNamedItem, TCollectionItem)
    using TCollectionItem::TCollectionItem;
    String Caption;
};

TEST(TCollection, ItemsKnowTheirPlaceAndAreOwned)
{
    // The collection creates each of its items through the factory given here.
    TCollection columns([](TCollection* owner) { return new TNamedItem(owner); });
    auto* first = static_cast<TNamedItem*>(columns.Add());
    auto* second = static_cast<TNamedItem*>(columns.Add());
    // Insert(0) shifts the items already there, so first moves from index 0 to 1.
    auto* inserted = static_cast<TNamedItem*>(columns.Insert(0));
    EXPECT_EQ(columns.Count(), 3);
    EXPECT_EQ(inserted->Index(), 0);
    EXPECT_EQ(first->Index(), 1);
    // FindItemID looks an item up by its ID rather than by its place.
    EXPECT_EQ(columns.FindItemID(second->ID()), second);
    second->SetIndex(0);
    EXPECT_EQ(columns.Items(0), second);
    // Deleting an item directly takes it out of its collection. The order was second, inserted,
    // first, so second and inserted remain.
    delete first;
    EXPECT_EQ(columns.Count(), 2);
    // Delete(0) frees second, which leaves inserted at the front.
    columns.Delete(0);
    EXPECT_EQ(columns.Items(0), inserted);
    EXPECT_THROW(columns.Items(1), EListError);
}
} // namespace
