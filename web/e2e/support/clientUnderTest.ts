// What the end-to-end test loads into a served page: the real command client, and the record
// shapes its answers must have.
export { commandClient } from "../../src/data/commandClient";
export * as shapes from "../../tests/support/recordShapes";
