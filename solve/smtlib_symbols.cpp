/*
 * Keeps a stack of bindings for each name, with the current meaning on top, and a list of scopes
 * that say what a pop must undo. Global names go through define, on which declare and nameTerm
 * build their ordered lists. bind and unbind bypass the scopes, so let bindings must be paired by
 * their user.
 */
#include "solve/smtlib_symbols.h"

#include <algorithm>

const Value* SymbolTable::find(const std::string& name) const {
    auto it = symbols.find(name);
    return it != symbols.end() && !it->second.empty() ? it->second.back().get() : nullptr;
}

bool SymbolTable::define(const std::string& name, Binding value) {
    auto& stack = symbols[name];
    if (!stack.empty())
        return false;
    stack.push_back(std::move(value));
    if (!scopes.empty())
        scopes.back().defined.push_back(name);
    return true;
}

bool SymbolTable::declare(const std::string& name, std::uint32_t x, Binding value) {
    if (!define(name, std::move(value)))
        return false;
    vars.emplace_back(name, x);
    return true;
}

bool SymbolTable::nameTerm(const std::string& name, Binding value) {
    if (!define(name, value))
        return false;
    named.emplace_back(name, std::move(value));
    return true;
}

void SymbolTable::bind(const std::string& name, Binding value) {
    symbols[name].push_back(std::move(value));
}

void SymbolTable::unbind(const std::string& name) {
    auto it = symbols.find(name);
    it->second.pop_back();
    if (it->second.empty())
        symbols.erase(it);
}

void SymbolTable::push(std::uint64_t levels) {
    if (levels == 0)
        return;
    // Testing defined covers named terms too, since nameTerm goes through define. push 3 followed
    // at once by push 2 leaves one entry with repeat 5.
    if (!scopes.empty() && scopes.back().defined.empty() && scopes.back().declared == vars.size())
        scopes.back().repeat += levels;
    else
        scopes.push_back(Scope{{}, vars.size(), named.size(), levels});
    pushed += levels;
}

void SymbolTable::pop(std::uint64_t levels) {
    pushed -= levels;
    while (levels > 0) {
        Scope& scope = scopes.back();
        // The names belong to the innermost of the repeated levels, so they go even when the entry
        // survives: push 3, define a, pop 1 forgets a and leaves repeat 2. Clearing the list keeps
        // a later pop from unbinding them again.
        for (const std::string& s : scope.defined)
            unbind(s);
        scope.defined.clear();
        vars.resize(scope.declared);
        named.resize(scope.named);
        const std::uint64_t m = std::min(levels, scope.repeat);
        scope.repeat -= m;
        levels -= m;
        if (scope.repeat == 0)
            scopes.pop_back();
    }
}

void SymbolTable::clear() {
    symbols.clear();
    vars.clear();
    named.clear();
    scopes.clear();
    pushed = 0;
}
