/*
 * Defines, in the global namespace, the class name that AlphaTest.cpp defines again.
 */
#pragma once

class FromSupport {
 public:
  int Value() const { return 0; }
};
