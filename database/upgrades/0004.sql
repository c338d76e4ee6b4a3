/*
 * Version 3 → 4: a product's GTIN on its description.
 *
 * Each statement ends with "^" alone on its line and runs as written, all of
 * them in one transaction that also records version 4.
 *
 *  - DESCRIZIONI.GTIN: the trade item number (8, 12, 13 or 14 digits) printed
 *    on the lot's GS1 labels. Existing descriptions have none; the program
 *    checks the digits and the check digit when it is typed.
 */

ALTER TABLE DESCRIZIONI ADD GTIN VARCHAR(14)
^
