// The closing sentence of the formula module's fatal messages. Internal to the formula module.
#pragma once

#define FORMULA_PLEASE_NOTIFY \
  " \n<P>Please notify the server administrator about this error message. "
