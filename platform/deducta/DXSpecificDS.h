#pragma once
// Data of one predicate kept on its call state from one evaluation to the next within a goal.
class DXSpecificDS
{
public:
    virtual ~DXSpecificDS() = default;
};
