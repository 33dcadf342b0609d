#pragma once

#include <string>
#include <utility>

// What became of one file: converted, or the reason it was not, in words
// the failure summary shows after the path ("not a picture").
struct ConvertResult
{
    static ConvertResult Converted() { return {true, {}}; }
    static ConvertResult Failed(std::string why) { return {false, std::move(why)}; }
    explicit operator bool() const { return converted; }

    bool converted = false;
    std::string reason;
};
