#pragma once
// A shared library opened when it is first needed instead of at the program's start.
//
// The spreadsheet writer (with the compression and cryptography libraries it brings)
// and the barcode library serve only an export or a print with a barcode, yet linked
// in the usual way they are mapped and relocated at every start, before the main frame
// can show. A part that calls such a library keeps one OnDemandLibrary in a function's
// static and takes the functions it calls from it; the library stays loaded until the
// program ends, so the functions stay valid.
//
//   static const OnDemandLibrary lib("libexample.so.1");
//   decltype(&example_open) open = lib.function<decltype(example_open)>("example_open");
//
// A library or function that cannot be found leaves the call empty (null) and the
// reason in error(): the caller reports it as the failure of its own work.

#include <QString>

namespace platform::report {

class OnDemandLibrary {
public:
    explicit OnDemandLibrary(const char* soname);
    OnDemandLibrary(const OnDemandLibrary&) = delete;
    OnDemandLibrary& operator=(const OnDemandLibrary&) = delete;

    bool isLoaded() const { return handle_ != nullptr; }
    // The function `name` of the library, or null (the reason then in error()).
    template <class Function>
    Function* function(const char* name) const
    {
        return reinterpret_cast<Function*>(symbol(name));
    }
    // Why the library or the last function asked for could not be had; empty when all was found.
    QString error() const { return error_; }

private:
    void* symbol(const char* name) const;

    void* handle_ = nullptr;
    QString soname_;
    mutable QString error_;
};

}  // namespace platform::report
