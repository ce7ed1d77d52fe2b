-- delete_account takes the profile's row lock before the administrators'
-- lock, as a direct update or delete of that profile does.
CREATE OR REPLACE FUNCTION app_private.delete_account(p_caller uuid, p_target uuid) RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, app_private, pg_temp
AS $$
DECLARE
  p public.profiles;
  v_check jsonb;
BEGIN
  PERFORM app_private.require_staff_id(p_caller);
  -- the row first, then the administrators' lock: the order an UPDATE or
  -- DELETE of a profile takes them in (row, then its guard trigger)
  SELECT * INTO p FROM public.profiles WHERE id = p_target FOR UPDATE;
  IF NOT FOUND THEN
    PERFORM app_private.fail('Target user profile not found.', 'P0002');
  END IF;
  PERFORM pg_advisory_xact_lock(hashtextextended('pagora.active_admins', 0));
  v_check := app_private.deletion_eligibility(p_caller, p_target);
  IF NOT (v_check ->> 'can_delete')::boolean THEN
    PERFORM app_private.fail(v_check ->> 'reason');
  END IF;
  DELETE FROM public.notification_preferences WHERE user_id = p.id;
  DELETE FROM public.device_tokens WHERE user_id = p.id;
  DELETE FROM public.notifications WHERE user_id = p.id;
  DELETE FROM public.profiles WHERE id = p.id;
  DELETE FROM auth.users WHERE id = p.id;
  INSERT INTO public.audit_logs (admin_id, action, entity_type, entity_id, details)
  VALUES (p_caller, 'DELETE_USER', 'USER_PROFILE', p.id::text,
          jsonb_build_object('user_id', p.id, 'full_name', p.full_name, 'library_id', p.library_id,
                             'source', 'ACCOUNT_ACTION_FUNCTION'));
  RETURN jsonb_build_object('message', 'User account permanently deleted.');
END
$$;
