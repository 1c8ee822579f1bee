// CObject: the common base with a virtual destructor.
#pragma once

class CObject {
public:
    virtual ~CObject() = default;
    virtual void Serialize() {}
};
