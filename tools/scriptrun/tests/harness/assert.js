function assertTrue(v, message) {
  if (v !== true) throw new Failure(message);
}
