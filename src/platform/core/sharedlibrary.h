#pragma once
// A system library loaded when it is first needed, not linked: a program that never
// uses it starts without it and the libraries it brings along. Its functions are
// looked up by their own names into a table of function pointers (the library's
// headers give their types), and it stays loaded for the program's life.
//
//   LibraryFunctions<PqLibrary> load()
//   {
//       SharedLibrary so("libpq.so.5");
//       LibraryFunctions<PqLibrary> loaded;
//       so.resolve("PQexec", loaded.functions.PQexec);
//       ...
//       loaded.why = so.why();
//       return loaded;
//   }
//   const PqLibrary* pqLibrary(QString* why) { static const auto l = load(); return l.get(why); }

#include <QString>

namespace platform {

class SharedLibrary {
public:
    // `name`: the file name with the interface version the headers describe ("libpq.so.5").
    explicit SharedLibrary(const char* name);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // The function `symbol` into `into`; null when the library is not loaded or lacks it.
    template <class Function>
    void resolve(const char* symbol, Function& into)
    {
        into = reinterpret_cast<Function>(find(symbol));
    }
    // Why the library cannot be used: it did not load, or the first function it lacks
    // ("libpq.so.5 lacks PQexec"), or what fail() said first. Empty when it can.
    const QString& why() const { return why_; }
    // The library cannot be used after all (it did not initialise): `why` says why,
    // unless a reason was given already.
    void fail(const QString& why);

private:
    void* find(const char* symbol);

    QString name_;
    void* handle_ = nullptr;
    QString why_;
};

// A library's function table as it was loaded once: the functions, or why not.
template <class Functions>
struct LibraryFunctions {
    Functions functions;
    QString why;  // empty when the library loaded with every function

    // The functions; nullptr when the library cannot be used (`whyNot` then says why).
    const Functions* get(QString* whyNot) const
    {
        if (why.isEmpty())
            return &functions;
        if (whyNot)
            *whyNot = why;
        return nullptr;
    }
};

}  // namespace platform
