#pragma once
// What a recording writer knows of the records it could not keep: those
// written since its file was last seen at its name (in doubt), the run of
// losses under way, and what of it its owner has still to tell. A run goes
// from the first record lost after one written (or after the open) to the
// next record written, and keeps the file it began in, whatever file the
// writer has moved to since. The owner reads it as one piece of news.

#include <string>
#include <vector>

class CRecordLoss {
public:
    // One thing to tell, in the order it happened.
    struct Event {
        enum Kind {
            FAILED,  // a run of losses began in `file`
            RESUMED, // the run that began in `file` ended with a record written
            CLOSED,  // the writer was closed for good with the run still on
        };
        Kind kind;
        std::string file;
        int records; // lost in the run (RESUMED, CLOSED)
        bool operator==(const Event&) const = default;
    };
    using News = std::vector<Event>;

    // Records written into the held file, not yet seen kept at its name.
    void WrittenInDoubt(int records) { m_nInDoubt += records; }
    int InDoubt() const { return m_nInDoubt; }
    // The name led to the held file: what was in doubt is kept.
    void Kept() { m_nInDoubt = 0; }
    // The held file was taken away from `file` (its name): what was in doubt
    // went with it. Whether anything did.
    bool InDoubtLost(const std::string& file);
    // A write of `records` records into `file` failed or was refused (0 for
    // one that held only the end of a record counted already).
    void Lost(int records, const std::string& file);
    // A record reached the file: the run under way ends.
    void Written();
    // The writer is closed for good: a run under way is told as closed.
    void Closed();

    // The records lost in the run under way.
    int Unwritten() const { return m_bRun ? m_nRunRecords : 0; }
    News TakeNews();

private:
    int m_nInDoubt = 0;
    bool m_bRun = false;
    int m_nRunRecords = 0;
    std::string m_strRunFile;
    News m_news;
};
