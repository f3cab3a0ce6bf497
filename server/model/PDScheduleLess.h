#pragma once
// Schedules in the order their cell and their kanban keep them: by date, then by schedule
// sequence number.
class PDSchedule;

struct PDScheduleLess
{
    bool operator()(const PDSchedule* a, const PDSchedule* b) const;
};
