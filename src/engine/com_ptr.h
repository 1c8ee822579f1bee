// CComPtr: owns one COM interface pointer and releases it when it goes out of scope.
#pragma once

template <class T>
class CComPtr {
public:
    CComPtr() = default;
    ~CComPtr() { Release(); }
    CComPtr(const CComPtr&) = delete;
    CComPtr& operator=(const CComPtr&) = delete;

    T* operator->() const { return m_p; }
    T* Get() const { return m_p; }
    // For the out-parameter of CoCreateInstance and QueryInterface; the pointer must be empty.
    void** OutParam() { return reinterpret_cast<void**>(&m_p); }
    void Release()
    {
        if (m_p) {
            m_p->Release();
            m_p = nullptr;
        }
    }

private:
    T* m_p = nullptr;
};
