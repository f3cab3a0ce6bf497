/*
 * Describes ITestBoard for late binding: one table, built on first use, maps each method to its
 * dispatch id, its name and its parameter names, and the proxy's marshalling and the type library
 * registration read it.
 */
#include "TestBoard.h"

const DispatchTable& ITestBoard::Table()
{
    // A function-local static, so the table is built on the first call and every later call
    // returns the same object. Each list names the C++ parameters in declaration order. VT_BOOL
    // and VT_DATE are given explicitly for flag, date and their out partners, whose OLE types are
    // a short and a double like i2 and r8. Both Name entries share id 10: a getter whose one
    // parameter is the Retval, and a putter.
    static const DispatchTable table(
        Iid, L"ITestBoard",
        {
            Method<&ITestBoard::Echo>(1, L"Echo", {L"text", L"echoed"}),
            Method<&ITestBoard::AllKinds>(2, L"AllKinds",
                                          {L"i2",
                                           L"i4",
                                           L"r4",
                                           L"r8",
                                           {L"flag", VT_BOOL},
                                           {L"date", VT_DATE},
                                           L"text",
                                           L"any",
                                           L"outI2",
                                           L"outI4",
                                           L"outR4",
                                           L"outR8",
                                           {L"outFlag", VT_BOOL},
                                           {L"outDate", VT_DATE},
                                           L"outText",
                                           L"anyBack",
                                           {L"stamp", InOut}}),
            Method<&ITestBoard::Fail>(3, L"Fail", {L"code", L"description"}),
            Method<&ITestBoard::Throw>(4, L"Throw", {}),
            Method<&ITestBoard::Serial>(5, L"Serial", {L"sleepMs", L"onMainThread", L"overlapped"}),
            Method<&ITestBoard::ProcessId>(6, L"ProcessId", {L"pid"}),
            Method<&ITestBoard::Exit>(7, L"Exit", {}),
            Method<&ITestBoard::CallerUser>(8, L"CallerUser", {L"user"}),
            Method<&ITestBoard::LiveObjects>(9, L"LiveObjects", {L"count"}),
            PropertyGet<&ITestBoard::get_Name>(10, L"Name", {{L"name", Retval}}),
            PropertyPut<&ITestBoard::put_Name>(10, L"Name", {L"name"}),
            Method<&ITestBoard::Spawn>(11, L"Spawn", {L"name", L"board"}),
            Method<&ITestBoard::Repeat>(12, L"Repeat", {L"text", L"count", L"repeated"}),
            Method<&ITestBoard::Hold>(13, L"Hold", {L"pipe"}),
        });
    return table;
}
