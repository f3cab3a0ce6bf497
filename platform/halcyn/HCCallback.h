#pragma once
// Callbacks without arguments or result, bound to an object and one of its methods.
class HCCallbackVoid
{
public:
    virtual ~HCCallbackVoid() = default;
    virtual void Call() = 0;
};

template <class T> class HCCallbackMethVoid : public HCCallbackVoid
{
public:
    using Method = void (T::*)();
    HCCallbackMethVoid(T* prmObject, Method prmMethod) : object_(prmObject), method_(prmMethod) {}
    void Call() override { (object_->*method_)(); }

private:
    T* object_;
    Method method_;
};
