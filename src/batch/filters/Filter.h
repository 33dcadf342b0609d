#pragma once

#include <exception>
#include <memory>
#include <string>

#include <QString>

#include <Magick++/Exception.h>

class CArchive;
namespace Magick {
class Image;
}

// One step of the batch converter's filter chain. The enabled flag is stored
// by the document in front of the filter's own fields, so Load and Store see
// only those fields.
class Filter
{
public:
    // A picture the filter refuses to make, said in the program's words. An
    // image-library error, so that every caller that catches those catches
    // this one too.
    class Failure : public Magick::Error
    {
    public:
        using Magick::Error::Error;
    };

    explicit Filter(std::string name);
    virtual ~Filter();

    // Replaces image by the filtered picture; image-library failures are
    // thrown to the caller.
    virtual void Apply(Magick::Image& image) = 0;
    virtual void Load(CArchive& ar);
    virtual void Store(CArchive& ar);
    virtual void Reset();
    // A deep copy, so that a conversion can run on settings of its own.
    virtual std::unique_ptr<Filter> Clone() const = 0;

    std::string m_strName;
    bool m_bEnabled = false;

protected:
    Filter(const Filter&) = default;
    Filter& operator=(const Filter&) = default;

    // The one-number record shared by the filters with a single level field.
    static void LoadLevel(CArchive& ar, int& value);
    // As LoadLevel, the value bounded to lo..hi: a damaged file cannot ask
    // for work without end.
    static void LoadLevel(CArchive& ar, int& value, int lo, int hi);
    static void StoreLevel(CArchive& ar, int value);
};

// A new filter whose name equals name exactly; null for any other name.
std::unique_ptr<Filter> CreateFilter(const std::string& name);

// What the user is told when `filter` threw `e`: a Failure's own text, else
// "Filter NAME failed." with the library's text sent to the log only.
QString FilterFailureMessage(const Filter& filter, const std::exception& e);
