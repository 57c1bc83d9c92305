#pragma once
#include <QString>

// The open sentence database: one SQLite connection to one file.
class SentenceDatabase
{
public:
    SentenceDatabase() = default;
    virtual ~SentenceDatabase() = default;
};
