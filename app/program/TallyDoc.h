// The document of the single-document window. It holds nothing: filters, rules and history live
// in the engine and the database. The start-up makes one new document and keeps it.
#pragma once

class CTallyDoc
{
public:
    // A new document leaves the engine and its filters untouched.
    bool OnNewDocument() { return true; }
};
