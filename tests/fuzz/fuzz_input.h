// Reads a fuzzer's input as a sequence of small choices followed by a payload.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace fuzz {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data, size) {}

    // The next byte, or 0 once the input is used up.
    std::uint8_t Byte()
    {
        if (data_.empty())
            return 0;
        const std::uint8_t byte = data_.front();
        data_ = data_.subspan(1);
        return byte;
    }
    std::span<const std::uint8_t> Rest() const { return data_; }

private:
    std::span<const std::uint8_t> data_;
};

}  // namespace fuzz
