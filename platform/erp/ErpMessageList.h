#pragma once

// The messages the ERP gives with an answer: their count (112) and one by its index from 0 (106).

#include "erp/ErpDispatch.h"

class ErpMessageList : public ErpDispatch
{
public:
    ErpMessageList(std::vector<std::string> texts, Lock lock, std::wstring source);

protected:
    const ErpMembers& Members() const override;

private:
    std::vector<std::string> texts_;
};
