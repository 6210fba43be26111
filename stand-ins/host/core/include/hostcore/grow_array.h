// The host's growable array of object pointers. The plug-in base keeps its
// modes in one and the host's core library its tool list.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <wx/debug.h>

// Name of the indexing operator for the assertion report, per element class.
template <class T>
const char* GrowArrayIndexFunction();

template <class T>
class GrowArrayNoNew {
public:
    GrowArrayNoNew() = default;
    GrowArrayNoNew(const GrowArrayNoNew&) = delete;
    GrowArrayNoNew& operator=(const GrowArrayNoNew&) = delete;
    ~GrowArrayNoNew() { Clear(); }

    T* operator[](int index) const
    {
        if (static_cast<unsigned int>(index) < static_cast<unsigned int>(pCount))
            return elements[index];
        wxOnAssert(__FILE__, __LINE__, GrowArrayIndexFunction<T>(),
                   "\"(unsigned int)index < (unsigned int)pCount\"", "Index out of range");
        return nullptr;
    }

    int Count() const { return pCount; }

    void Add(T* element)
    {
        if (pCount == allocated) {
            const int grown = allocated + growStep;
            T** bigger = static_cast<T**>(std::realloc(elements, sizeof(T*) * grown));
            if (!bigger)
                return;
            elements = bigger;
            allocated = grown;
        }
        elements[pCount++] = element;
    }

    // Deletes the elements when the array owns them, then releases the store.
    void Clear()
    {
        if (owns) {
            for (int i = 0; i < pCount; ++i)
                delete elements[i];
        }
        std::free(elements);
        elements = nullptr;
        pCount = 0;
        allocated = 0;
    }

    T** elements = nullptr;
    int32_t allocated = 0;
    int32_t pCount = 0;
    bool owns = false;
    int32_t growStep = 15;
};
