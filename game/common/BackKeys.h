// What the back key does on a screen, as a table read top-down: the first row whose condition
// holds acts and the rest are skipped, so a question or panel on top closes before anything
// under it. The screen controllers (ShapeChecker, ShapeCheckerB) fill one each and press it
// when the platform reports the key.
#pragma once
#include <functional>
#include <vector>

class BackKeyTable {
public:
    struct Row {
        std::function<bool()> when;
        std::function<void()> act;  // may be empty: the key is taken and nothing happens
    };

    BackKeyTable& Add(std::function<bool()> when, std::function<void()> act);
    bool empty() const { return rows_.empty(); }
    // Runs the first row that holds; false when none did.
    bool Press() const;

private:
    std::vector<Row> rows_;
};
