#pragma once
// One day of a calendar with its working hours; a day without working hours is a non-working day.
#include "model/PDObj.h"

#include "halcyn/HCDateEx.h"
#include "halcyn/HCDouble.h"

class PDCalendar;

class PDCalendarLines : public PDObj
{
public:
    PDCalendarLines() = default;

    void WriteDumpLine(std::wostream& prmStream) const override;

    // Leaves the list of its calendar.
    void Unlink() override;

    const HCDateEx& GetDate() const { return date_; }
    bool SetDate(const HCDateEx& prmDate) { return Assign(date_, prmDate); }
    const HCDouble& GetWorkingHours() const { return workingHours_; }
    bool SetWorkingHours(const HCDouble& prmHours) { return Assign(workingHours_, prmHours); }
    // Working hours of at least the core library's precision.
    bool IsWorkingDay() const;

    PDCalendar* GetCalendarP() const { return calendarP_; }
    // Relation setter over the calendar's list of lines.
    bool SetCalendarP(PDCalendar* prmCalendarP);

private:
    HCDateEx date_ = HCDateEx::FromDayNumber(0);
    HCDouble workingHours_;
    PDCalendar* calendarP_ = nullptr;
};
