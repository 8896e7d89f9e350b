// A linear program read from MPS as atoms of a solve session: every column a variable, its
// bounds atoms over it alone, every row the atoms lower <= sum and sum <= upper (one = when
// they are equal). The objective plays no part: the session decides feasibility.
#pragma once

#include "reader/mps_reader.h"
#include "solve/session.h"

// Adds the model's columns as new variables of session and asserts its bounds and rows, each
// row an assertion named after it, the bounds of a column one named after the column.
void assertMps(Session& session, const MpsModel& model);
