#pragma once
// A window whose question the GUI-test agent may answer in its user's place (the scheduler
// assistant's balloon). The agent's adapters know the framework, not the boards: they reach such a
// window through this.
class IKVMercResponder
{
public:
    // Answers the question with the response of this value, as the user's click on it would.
    virtual void SetMercResponse(int Value) = 0;

protected:
    ~IKVMercResponder() = default;
};
