#pragma once
// The real board server on the demo plant for client tests: a temporary installation folder
// (PLANDECK_HOME) and working folder, the demo plant as an SQLite file with its configuration (the
// board date fixed), the server registered there on a free port, so that the client's activation
// starts it. Stop ends the server through the given connection; the folders go with the object.
// On the business-object back end the demo plant is made the ERP database of company 100, the ERP
// clock on the board date, and the server reads it through the ERP's components.
#include "framework/Ostrel_TLB.h"

#include <memory>
#include <string>

class TempFolder;

enum class DemoBackend
{
    OleDb,
    BusinessObjects
};

class DemoServer
{
public:
    explicit DemoServer(DemoBackend prmBackend = DemoBackend::OleDb);
    DemoServer(const DemoServer&) = delete;
    DemoServer& operator=(const DemoServer&) = delete;
    ~DemoServer();

    std::string Home() const;
    std::string Work() const;
    // Ends the server the connection reaches, unless it ended already.
    static void Stop(const Ostrel_TLB::TCOMIOstrelManager& prmServer);
    // The process that serves this installation now (it holds the serving lock), 0 when none.
    static int ServingProcess();
    // Another client ends the server and starts it again, which loads the plant afresh; a server
    // that would not end or start throws std::runtime_error.
    static void StartAgain();

private:
    std::unique_ptr<TempFolder> root_;
    std::string previousFolder_;
    std::string previousHome_;
};
