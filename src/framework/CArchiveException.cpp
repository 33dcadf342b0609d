/*
 * Gives each Cause a fixed message for what(). The literals are static, so the returned pointer
 * stays valid.
 */
#include "framework/CArchiveException.h"

const char* CArchiveException::what() const noexcept
{
    switch (m_cause) {
    case none:
        return "no archive error";
    case genericException:
        return "archive format error";
    case readOnly:
        return "archive is open for loading";
    case endOfFile:
        return "unexpected end of archive";
    case writeOnly:
        return "archive is open for storing";
    case badIndex:
        return "bad archive index";
    case badClass:
        return "bad class in archive";
    case badSchema:
        return "bad schema in archive";
    }
    // Reached only when m_cause holds a value outside the enumerators.
    return "archive error";
}
