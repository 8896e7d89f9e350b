// The names of an SMT-LIB 2 script in scope. Declared constants, defined values and :named
// terms are global to the script but scoped by push and pop: pop forgets every name made
// since its push. let bindings stack above them while their body is read. n pushes with
// nothing made between them cost one level's entry.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct Value;

class SymbolTable {
  public:
    using Binding = std::shared_ptr<const Value>;

    // The innermost meaning of name, or null.
    const Value* find(const std::string& name) const;

    // A global name at the current level; false, changing nothing, when name has a meaning.
    bool define(const std::string& name, Binding value);
    // A declared constant, the session's variable x: defined, and listed for get-model.
    bool declare(const std::string& name, std::uint32_t x, Binding value);
    // The declared constants in scope, in the order declared, with their variables.
    const std::vector<std::pair<std::string, std::uint32_t>>& declared() const { return vars; }
    // A term named by (! t :named name): defined, and listed for get-assignment.
    bool nameTerm(const std::string& name, Binding value);
    // The named terms in scope, in the order named.
    const std::vector<std::pair<std::string, Binding>>& namedTerms() const { return named; }

    // A let binding of name, and its end: unbind drops the innermost one.
    void bind(const std::string& name, Binding value);
    void unbind(const std::string& name);

    void push(std::uint64_t levels);
    // Forgets the names made in the innermost levels; levels is at most depth().
    void pop(std::uint64_t levels);
    std::uint64_t depth() const { return pushed; }

    // No names, no levels.
    void clear();

  private:
    struct Scope {
        std::vector<std::string> defined; // global names made at this level
        std::size_t declared;             // size of vars at the push
        std::size_t named;                // size of named at the push
        std::uint64_t repeat;             // pushes with nothing made between them
    };

    std::unordered_map<std::string, std::vector<Binding>> symbols;
    std::vector<std::pair<std::string, std::uint32_t>> vars;
    std::vector<std::pair<std::string, Binding>> named;
    std::vector<Scope> scopes;
    std::uint64_t pushed = 0; // the sum of the repeats
};
