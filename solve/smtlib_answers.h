// The answers of an SMT-LIB 2 script as text: numbers as Reals, models, values, unsat cores
// and the error line. Each is one answer as lrabench-solve prints it, without the newline.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "certify/certificate.h"
#include "numbers/rational.h"
#include "solve/smtlib_terms.h"

// An exact rational as an SMT-LIB 2 Real: 3.0, (/ 1 3), (- 2.0), (- (/ 1 3)).
std::string realText(const Rational& v);

// (\n  (define-fun x () Real 1.0)\n ...), one line per declared constant, in order.
std::string modelText(const std::vector<std::pair<std::string, std::uint32_t>>& declared,
                      const Model& model);

// A name as a symbol is written: barred when it needs it.
std::string symbolText(const std::string& name);

// Whether formula v holds at model; empty when neither v nor its negation is a conjunction.
std::optional<bool> truthAt(const Value& v, const Model& model);

// The value of an evaluated term at model: a Real, or true or false for a formula; empty for a
// formula whose truth truthAt does not know.
std::optional<std::string> valueText(const Value& v, const Model& model);

// (a b c): the entries, each once, in order.
std::string coreText(const std::vector<std::string>& entries);

// ((! (> a 0) :named p)\n (< b 3)): the assertions as written, one a line; () for none.
std::string assertionsText(const std::vector<std::string>& assertions);

// ((p true) (q false)): names, barred where they need it, with their truth.
std::string assignmentText(const std::vector<std::pair<std::string, bool>>& values);

// (error "message") with every quote of message doubled.
std::string smtLibError(const std::string& message);
