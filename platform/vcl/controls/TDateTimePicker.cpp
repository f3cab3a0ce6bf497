#include "vcl/controls/TDateTimePicker.h"

#include "vcl/controls/EventDispatch.h"
#include "vcl/controls/QtControls.h"
#include "vcl/rtl/Clock.h"
#include "vcl/rtl/FormatSettings.h"

#include <QCalendarWidget>
#include <QDateEdit>

#include <cmath>
#include <functional>

namespace
{
const QDate DayZero(1899, 12, 30);

QDate ToQDate(TDateTime prmDate)
{
    return DayZero.addDays(static_cast<qint64>(std::floor(prmDate)));
}

TDateTime FromQDate(const QDate& prmDate)
{
    return static_cast<TDateTime>(DayZero.daysTo(prmDate));
}

// The platform's short date format in the toolkit's letters: months are upper case there.
QString QtDateFormat(const String& prmFormat)
{
    QString format = QString::fromStdWString(prmFormat);
    format.replace(QLatin1Char('m'), QLatin1Char('M'));
    format.replace(QLatin1Char('/'), QString(QChar(FormatSettings().DateSeparator)));
    return format;
}

// The date field. Its calendar is a window of its own that costs more to build than the rest of a
// board's tool bar, so it is made when the user first reaches for it (a click or a key opens
// it), not with every picker.
class PickerEdit : public QDateEdit
{
public:
    std::function<void(QCalendarWidget&)> OnCalendarMade;

protected:
    void mousePressEvent(QMouseEvent* prmEvent) override
    {
        MakeCalendar();
        QDateEdit::mousePressEvent(prmEvent);
    }
    void keyPressEvent(QKeyEvent* prmEvent) override
    {
        MakeCalendar();
        QDateEdit::keyPressEvent(prmEvent);
    }

private:
    void MakeCalendar()
    {
        if (!calendarMade_)
        {
            calendarMade_ = true;
            if (OnCalendarMade)
                OnCalendarMade(*calendarWidget());
        }
    }

    bool calendarMade_ = false;
};

PickerEdit* Edit(const TDateTimePicker& prmPicker)
{
    return static_cast<PickerEdit*>(prmPicker.Impl().Widget.data());
}
} // namespace

TDateTimePicker::TDateTimePicker(TComponent* prmOwner)
    : TWinControl(prmOwner, MakeControlImpl(new PickerEdit))
{
    Impl().ClicksFromWidget = true;
    PickerEdit* edit = Edit(*this);
    edit->setCalendarPopup(true);
    edit->setMinimumDate(QDate(1752, 9, 14));
    edit->setDisplayFormat(QtDateFormat(FormatSettings().ShortDateFormat));
    QObject::connect(edit, &QDateEdit::dateChanged, edit,
                     [this]
                     {
                         if (!applying_)
                         {
                             VclDispatch([this] { DateFromWidget(); });
                         }
                     });
    edit->OnCalendarMade = [this, edit](QCalendarWidget& prmCalendar)
    {
        QObject::connect(&prmCalendar, &QCalendarWidget::clicked, edit,
                         [this](const QDate& prmDate) { VclDispatch([&] { CloseUp(FromQDate(prmDate)); }); });
    };
    SetBounds(0, 0, 186, 21);
    SetDate(std::floor(Now()));
}

void TDateTimePicker::SetDate(TDateTime prmDate)
{
    const TDateTime day = std::floor(prmDate);
    if (day == date_)
    {
        return;
    }
    date_ = day;
    applying_ = true;
    Edit(*this)->setDate(ToQDate(day));
    applying_ = false;
    if (OnChange)
    {
        OnChange(this);
    }
}

void TDateTimePicker::DateFromWidget()
{
    SetDate(FromQDate(Edit(*this)->date()));
}

void TDateTimePicker::CloseUp(TDateTime prmDate)
{
    SetDate(prmDate);
    if (OnCloseUp)
    {
        OnCloseUp(this);
    }
}
