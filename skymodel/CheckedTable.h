// A fixed table of records numbered from 1, as the stored files and the
// menus number them. Any other number raises EListError instead of reaching
// outside the table.
#pragma once

#include "RunTime.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

template <class Record, int32_t Count, const char* What> class TCheckedTable {
public:
    Record& operator[](int32_t n) {
        if (n < 1 || n > Count)
            throw EListError(std::string(What) + " index out of bounds (" + std::to_string(n) +
                             ")");
        return records_[static_cast<std::size_t>(n - 1)];
    }
    const Record& operator[](int32_t n) const { return const_cast<TCheckedTable&>(*this)[n]; }

private:
    std::array<Record, static_cast<std::size_t>(Count)> records_{};
};
