// The field classes: values through null and back, their texts, ranges and native forms.
#include "ArrayDataSet.h"

#include "vcl/db/BoundedText.h"
#include "vcl/db/TBooleanField.h"
#include "vcl/db/TCurrencyField.h"
#include "vcl/db/TDateField.h"
#include "vcl/db/TMemoField.h"
#include "vcl/db/TStringField.h"
#include "vcl/db/TimeStamp.h"
#include "vcl/rtl/DateTime.h"
#include "vcl/rtl/FormatSettings.h"
#include "vcl/rtl/SysExceptions.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using System::Variant;

// Returns the message of any Exception the action raises, or an empty string if it raises none.
String ErrorOf(const std::function<void()>& prmAction)
{
    try
    {
        prmAction();
    }
    catch (const Exception& prmError)
    {
        return prmError.Message();
    }
    return String();
}

// Every test starts from one row opened in edit mode, so fields can be written right away. The
// global FormatSettings are replaced with invariant settings, a dd/mm/yyyy date and an hh:nn:ss
// time, so the expected texts are fixed. TearDown restores the saved settings for later tests.
class FieldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved_ = FormatSettings();
        FormatSettings() = TFormatSettings::Invariant();
        FormatSettings().ShortDateFormat = L"dd/mm/yyyy";
        FormatSettings().LongTimeFormat = L"hh:nn:ss";
        // Each field of this row reads null, as the first test checks.
        dataSet_.AddRow({});
        dataSet_.Open();
        dataSet_.Edit();
    }
    void TearDown() override { FormatSettings() = saved_; }

    TField& Field(const wchar_t* prmName) { return *dataSet_.FieldByName(prmName); }

    // TXT has size 5, which the text tests rely on.
    TArrayDataSet dataSet_{{{L"B", ftBoolean},
                            {L"S", ftSmallint},
                            {L"I", ftInteger},
                            {L"W", ftWord},
                            {L"F", ftFloat},
                            {L"C", ftCurrency},
                            {L"DT", ftDateTime},
                            {L"D", ftDate},
                            {L"T", ftTime},
                            {L"TXT", ftString, 5}}};
    TFormatSettings saved_;
};
} // namespace

struct ValueCase
{
    const wchar_t* Field;
    const wchar_t* Entered;
    const wchar_t* Text;
    const wchar_t* DisplayText;
};

// Each field starts null with an empty text, takes the entered text, and is read back as Text and
// DisplayText. It is then cleared and restored from its Variant. Only currency shows the two texts
// differ: 1234.5 edits as "1234.50" but displays with a thousands separator as "1,234.50".
TEST_F(FieldTest, EachTypeThroughNullAndBack)
{
    const ValueCase cases[] = {
        {L"B", L"t", L"True", L"True"},
        {L"S", L"-32768", L"-32768", L"-32768"},
        {L"I", L"2147483647", L"2147483647", L"2147483647"},
        {L"W", L"65535", L"65535", L"65535"},
        {L"F", L"1234.5", L"1234.5", L"1234.5"},
        {L"C", L"1234.5", L"1234.50", L"1,234.50"},
        {L"DT", L"31/12/2026 13:45:10", L"31/12/2026 13:45:10", L"31/12/2026 13:45:10"},
        {L"D", L"29/02/2024", L"29/02/2024", L"29/02/2024"},
        {L"T", L"07:05:00", L"07:05:00", L"07:05:00"},
        {L"TXT", L"abcde", L"abcde", L"abcde"},
    };
    for (const ValueCase& c : cases)
    {
        SCOPED_TRACE(c.Field);
        TField& field = Field(c.Field);
        EXPECT_TRUE(field.IsNull());
        EXPECT_EQ(field.Text(), L"");
        EXPECT_TRUE(field.Value().IsNull());
        field.SetText(c.Entered);
        EXPECT_FALSE(field.IsNull());
        EXPECT_EQ(field.Text(), c.Text);
        EXPECT_EQ(field.DisplayText(), c.DisplayText);
        const Variant value = field.Value();
        field.Clear();
        EXPECT_TRUE(field.IsNull());
        EXPECT_EQ(field.AsString(), L"");
        field.SetValue(value);
        EXPECT_EQ(field.Text(), c.Text);
        // An empty text clears every field but a text field, which keeps an empty text.
        field.SetText(L"");
        EXPECT_EQ(field.IsNull(), String(c.Field) != L"TXT");
        field.SetValue(value);
    }
    // After Post, the boundary values are read back from the stored row. For example, word 65535
    // and smallint -32768 must survive the native form.
    dataSet_.Post();
    dataSet_.First();
    EXPECT_EQ(Field(L"W").AsInteger(), 65535);
    EXPECT_EQ(Field(L"S").AsInteger(), -32768);
    EXPECT_DOUBLE_EQ(Field(L"DT").AsDateTime(), EncodeDate(2026, 12, 31) + EncodeTime(13, 45, 10, 0));
    EXPECT_EQ(Field(L"B").Value(), Variant(true));
    EXPECT_EQ(Field(L"C").Value().VarType(), System::varCurrency);
}

// Each action must raise exactly the message shown. Ranges are checked before storing, whether the
// value comes in as an integer or a float. Unsupported conversions name the requested type.
TEST_F(FieldTest, RangesAndConversionsAreChecked)
{
    struct Case
    {
        std::function<void()> Action;
        const wchar_t* Error;
    };
    const Case cases[] = {
        {[&] { Field(L"S").SetAsInteger(32768); },
         L"32768 is not a valid value for field 'S'. The allowed range is -32768 to 32767"},
        {[&] { Field(L"W").SetAsInteger(-1); },
         L"-1 is not a valid value for field 'W'. The allowed range is 0 to 65535"},
        {[&] { Field(L"I").SetAsFloat(3e9); },
         L"3000000000 is not a valid value for field 'I'. The allowed range is -2147483648 to 2147483647"},
        {[&] { Field(L"B").SetAsString(L"maybe"); }, L"'maybe' is not a valid boolean value for field 'B'"},
        {[&] { Field(L"I").AsBoolean(); }, L"Cannot access field 'I' as type Boolean"},
        {[&] { Field(L"B").SetAsDateTime(1); }, L"Cannot access field 'B' as type DateTime"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ErrorOf(c.Action), c.Error);
    }
    EXPECT_TRUE(Field(L"I").IsNull()); // a refused value changes nothing
    // Text that is not a whole number raises EConvertError rather than a range message.
    EXPECT_THROW(Field(L"I").SetAsString(L"12a"), EConvertError);
    Field(L"I").SetAsFloat(2.5);
    EXPECT_EQ(Field(L"I").AsInteger(), 2); // rounded half to even
}

TEST_F(FieldTest, TextIsCutAtACharacterWithinItsSize)
{
    TField& text = Field(L"TXT");
    // The stored area is one byte larger than the size of 5.
    EXPECT_EQ(text.DataSize(), 6);
    // Each Ä is two bytes in UTF-8, so three need six. Only two (four bytes) fit in five, and the
    // cut falls between characters.
    text.SetAsString(L"\u00c4\u00c4\u00c4"); // six bytes of UTF-8 in five
    EXPECT_EQ(text.AsString(), L"\u00c4\u00c4");
    text.SetAsString(L"abcdefgh");
    EXPECT_EQ(text.AsString(), L"abcde");
    // "a€" is 1+3 bytes. A limit of 3 cannot hold the euro sign, so only "a" is kept. A limit of 4
    // keeps both.
    EXPECT_EQ(Utf8Bounded(L"a\u20ac", 3), "a");
    EXPECT_EQ(Utf8Bounded(L"a\u20ac", 4), "a\xe2\x82\xac");
}

TEST_F(FieldTest, BooleanDisplayValuesAndTextEvents)
{
    auto& flag = static_cast<TBooleanField&>(Field(L"B"));
    // DisplayValues gives the true and false texts as "true;false". After this, "n" is read as
    // false and shown as "No".
    flag.SetDisplayValues(L"Yes;No");
    flag.SetText(L"n");
    EXPECT_FALSE(flag.AsBoolean());
    EXPECT_EQ(flag.Text(), L"No");
    EXPECT_FALSE(flag.HasGetTextHandler());
    // The handler gets the display-text flag, so Text and DisplayText can differ. AsString still
    // uses the display values, giving "Yes".
    flag.OnGetText = [](TField* prmSender, String& prmText, bool prmDisplayText) {
        prmText = (prmDisplayText ? L"show " : L"edit ") + static_cast<TBooleanField*>(prmSender)->AsString();
    };
    // With OnSetText set, the handler alone decides the value: "on" becomes true.
    flag.OnSetText = [](TField* prmSender, const String& prmText)
    { prmSender->SetAsBoolean(prmText == L"on"); };
    EXPECT_TRUE(flag.HasGetTextHandler());
    EXPECT_TRUE(flag.HasSetTextHandler());
    flag.SetText(L"on");
    EXPECT_EQ(flag.DisplayText(), L"show Yes");
    EXPECT_EQ(flag.Text(), L"edit Yes");
}

TEST_F(FieldTest, PropertiesOfTheFieldClasses)
{
    EXPECT_EQ(Field(L"F").Alignment, taRightJustify);
    EXPECT_EQ(Field(L"TXT").Alignment, taLeftJustify);
    EXPECT_EQ(Field(L"TXT").DisplayWidth(), 5);
    EXPECT_EQ(static_cast<TFloatField&>(Field(L"F")).Precision, 15);
    EXPECT_TRUE(Field(L"C").InheritsFrom(L"TFloatField"));
    EXPECT_TRUE(Field(L"D").InheritsFrom(L"TDateTimeField"));
    EXPECT_EQ(Field(L"W").ClassName(), L"TWordField");
    Field(L"I").DisplayLabel = L"Quantity";
    EXPECT_EQ(Field(L"I").DisplayName(), L"Quantity");
    EXPECT_EQ(Field(L"I").FieldName(), L"I");
    TMemoField memo(nullptr);
    EXPECT_EQ(memo.DataType(), ftMemo);
    EXPECT_TRUE(memo.InheritsFrom(TField::StaticClassInfo()));
}

// DateTimeToMSecs counts milliseconds with day 0 of TDateTime at 693594 days. For -1.25, the day
// part -1 gives 693593 days, and the fraction .25 adds 6 hours, 21600000 ms, rather than
// subtracting it.
TEST(TimeStamp, DaysAndMillisecondsConvertBothWays)
{
    const TDateTime values[] = {0, 1.5, 46022.999988426, -1.25, -700000.75};
    for (TDateTime value : values)
    {
        EXPECT_NEAR(MSecsToDateTime(DateTimeToMSecs(value)), value, 1e-8) << value;
    }
    EXPECT_DOUBLE_EQ(DateTimeToMSecs(0), 693594.0 * 86400000.0);
    EXPECT_DOUBLE_EQ(DateTimeToMSecs(-1.25), 693593.0 * 86400000.0 + 21600000.0);
}
