#pragma once

class SentenceDatabase;

// Every query and update on the sentence database.
class SentenceStore
{
public:
    explicit SentenceStore(SentenceDatabase* db = nullptr) : m_db(db) {}
    virtual ~SentenceStore() = default;

private:
    SentenceDatabase* m_db;
};
