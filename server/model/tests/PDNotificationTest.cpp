/*
 * Tests how notification action codes are read, how a notification keeps its key and value fields,
 * and how the database keeps its notification queue and change stamps. Each case builds its
 * objects fresh and reads them back through the public getters. The two database cases run on a
 * TestDatabase.
 */
#include "model/tests/support/TestDatabase.h"

#include "model/PDNotification.h"

#include <gtest/gtest.h>

// Codes match whole and case-sensitive: "d", "DD", "D " and the empty code all give the unknown
// action, so lowercase, repeats and trailing blanks are never accepted.
TEST(PDNotification, ActionFromCode)
{
    struct Case
    {
        const wchar_t* code;
        int32_t action;
    } cases[] = {
        {L"I", PD_NOTIFY_INSERT},   {L"N", PD_NOTIFY_INSERT}, {L"U", PD_NOTIFY_UPDATE},
        {L"M", PD_NOTIFY_UPDATE},   {L"D", PD_NOTIFY_DELETE}, {L"d", PD_NOTIFY_UNKNOWN},
        {L"X", PD_NOTIFY_UNKNOWN},  {L"", PD_NOTIFY_UNKNOWN}, {L"DD", PD_NOTIFY_UNKNOWN},
        {L"D ", PD_NOTIFY_UNKNOWN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NotificationActionFromCode(c.code), c.action) << c.code;
    // A default-constructed notification has class id -1 and the unknown action, the same value an
    // unreadable code gives.
    PDNotification fresh;
    EXPECT_EQ(fresh.GetClassId(), -1);
    EXPECT_EQ(fresh.GetAction(), PD_NOTIFY_UNKNOWN);
}

TEST(PDNotification, FieldsKeepTheirFirstValueAndTheirBlanks)
{
    PDNotification notification(PD_CLASS_ITEM, PD_NOTIFY_UPDATE);
    notification.SetKeyField(L"item", Variant(L"A12   "));
    // A second set of the same key does not replace the first: the map still holds two keys, and
    // "item" keeps "A12   " with its trailing blanks untouched.
    notification.SetKeyField(L"item", Variant(L"B"));
    notification.SetKeyField(L"seqn", Variant(int32_t{7}));
    notification.SetValueField(L"dsca", Variant(L"  Bolt  "));
    const auto& keys = notification.GetKeyFields();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(BstrToWide(keys.at(L"item").bstrVal), L"A12   ");
    EXPECT_EQ(keys.at(L"seqn").Type(), VT_I4);
    EXPECT_EQ(keys.at(L"seqn").lVal, 7);
    EXPECT_EQ(BstrToWide(notification.GetValueFields().at(L"dsca").bstrVal), L"  Bolt  ");
}

TEST(PDNotification, AskingForAValueAddsNothing)
{
    PDNotification notification(PD_CLASS_ITEM, PD_NOTIFY_UPDATE);
    // Asking about a missing field must not insert it, so the value map stays empty after the
    // question.
    EXPECT_FALSE(notification.HasValueField(L"dsca"));
    EXPECT_TRUE(notification.GetValueFields().empty());
    // The value set after the question is kept and counts.
    notification.SetValueField(L"dsca", Variant(L"Bolt"));
    EXPECT_TRUE(notification.HasValueField(L"dsca"));
    // An empty Variant is dropped while a Null one is stored, so a Null value is carried as a real
    // value.
    notification.SetValueField(L"kitm", Variant());
    EXPECT_FALSE(notification.HasValueField(L"kitm")) << "an empty value is not carried";
    notification.SetValueField(L"cwar", Variant::Null());
    EXPECT_TRUE(notification.HasValueField(L"cwar"));
}

TEST(PDDatabase, NotificationQueueOwnsItsEntries)
{
    TestDatabase db;
    db.AddNotification(new PDNotification(PD_CLASS_ITEM, PD_NOTIFY_INSERT));
    db.AddNotification(new PDNotification(PD_CLASS_CALENDAR, PD_NOTIFY_DELETE));
    EXPECT_EQ(db.GetNotificationPV().size(), 2u);
    db.ClearNotifications();
    EXPECT_TRUE(db.GetNotificationPV().empty());
    // This one is left in the queue on purpose, so the database's destructor has to free it.
    db.AddNotification(new PDNotification());
    // The rest goes with the database (the leak checker of a sanitizer build sees to that).
}

TEST(PDDatabase, ChangeStamps)
{
    TestDatabase db;
    const HCDateTimeEx t0 = HCDateTimeEx::FromUnixSeconds(1709539506);
    const HCDateTimeEx t1 = HCDateTimeEx::FromUnixSeconds(1709539507);
    // With no stamp recorded for the supplier, even the minimum time answers false.
    EXPECT_FALSE(db.SupplierChangedSince(L"S1", HCDateTimeEx::minimum)) << "no entry";
    db.SetSupplierTimeStamp(L"S1", t1);
    EXPECT_TRUE(db.SupplierChangedSince(L"S1", t0));
    // The test is strictly later: a stamp equal to the time asked about does not count as a
    // change.
    EXPECT_FALSE(db.SupplierChangedSince(L"S1", t1)) << "equal is not later";
    // Supplier ids match exactly, so a trailing blank names another supplier, which has no stamp.
    EXPECT_FALSE(db.SupplierChangedSince(L"S1 ", t0));
    // The earlier stamp replaces the later one rather than keeping the maximum.
    db.SetSupplierTimeStamp(L"S1", t0);
    EXPECT_FALSE(db.SupplierChangedSince(L"S1", t0)) << "the latest call counts";

    EXPECT_FALSE(db.SupplierKanbansChangedSince(HCDateTimeEx::minimum));
    EXPECT_FALSE(db.ProductionKanbansChangedSince(HCDateTimeEx::minimum));
    // The production and supplier kanban stamps are kept apart: setting one leaves the other
    // unset.
    db.SetProductionKanbansTimeStamp(t1);
    EXPECT_TRUE(db.ProductionKanbansChangedSince(t0));
    EXPECT_FALSE(db.ProductionKanbansChangedSince(t1));
    EXPECT_FALSE(db.SupplierKanbansChangedSince(t0));
    db.SetSupplierKanbansTimeStamp(t1);
    EXPECT_TRUE(db.SupplierKanbansChangedSince(t0));
}
